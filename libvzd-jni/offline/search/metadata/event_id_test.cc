#include "offline/search/metadata/event_id.h"

#include <stdint.h>

#include <string>

#include "gtest/gtest.h"
#include "ovra/strings/escaping.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

std::string WebSafe(const std::string& bytes) {
  std::string text;
  ovra::EncodeWebSafeBase64(bytes.data(), static_cast<int64_t>(bytes.size()), &text);
  return text;
}

// Seconds 1, then the varints 2 (microseconds), 3 (server) and 4 (process).
const std::string kSimple = "AQAAAAIDBA";

struct Case {
  const char* name;
  std::string text;
  bool result;
  bool has_event_id;
  int64_t time_usec;
  uint32_t server;
  uint32_t process;
  bool has_number;
  int64_t number;
};

TEST(ParseEventIdTest, Cases) {
  const std::string five_byte_server = WebSafe(std::string("\x01\x00\x00\x00", 4) +
                                               "\x02" "\x81\x80\x80\xc0\x0f" "\x04");
  const std::string wide = WebSafe(std::string("\xff\xff\xff\xff", 4) +
                                   "\x7f" "\xff\xff\xff\xff\x0f" "\x80\x01");
  const Case cases[] = {
      {"empty", "", false, false, 0, 0, 0, false, 0},
      {"first part only", kSimple, true, true, 1000002, 0x0A000003u, 4, false, 0},
      {"with number", kSimple + ":5", true, true, 1000002, 0x0A000003u, 4, true, 5},
      {"negative number", kSimple + ":-7", true, true, 1000002, 0x0A000003u, 4, true, -7},
      {"empty second part", kSimple + ":", true, true, 1000002, 0x0A000003u, 4, false, 0},
      {"empty first part", ":5", true, false, 0, 0, 0, true, 5},
      {"colon alone", ":", true, false, 0, 0, 0, false, 0},
      {"two colons", kSimple + ":5:6", false, false, 0, 0, 0, false, 0},
      {"number not decimal", kSimple + ":x5", false, true, 1000002, 0x0A000003u, 4, false, 0},
      {"number too large", kSimple + ":99999999999999999999", false, true, 1000002, 0x0A000003u,
       4, false, 0},
      {"three bytes", WebSafe(std::string("\x01\x00\x00", 3)), false, false, 0, 0, 0, false, 0},
      {"seconds without numbers", WebSafe(std::string("\x01\x00\x00\x00", 4)), false, false, 0,
       0, 0, false, 0},
      {"two numbers", WebSafe(std::string("\x01\x00\x00\x00\x02\x03", 6)) + ":5", false, false,
       0, 0, 0, false, 0},
      {"unfinished varint", WebSafe(std::string("\x01\x00\x00\x00\x02\x03\x84", 7)), false,
       false, 0, 0, 0, false, 0},
      {"fifth byte above 15",
       WebSafe(std::string("\x01\x00\x00\x00", 4) + "\x02" "\x81\x80\x80\x80\x10" "\x04"), false,
       false, 0, 0, 0, false, 0},
      {"top byte wraps modulo 256", five_byte_server, true, true, 1000002, 0x02000001u, 4, false,
       0},
      {"largest values", wide, true, true, int64_t{4294967295} * 1000000 + 127,
       0x09FFFFFFu, 128, false, 0},
      {"not base64", "!!!!:5", false, false, 0, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientEventIdMessage out;
    EXPECT_EQ(ParseEventId(c.text, &out), c.result);
    EXPECT_EQ(out.has_event_id(), c.has_event_id);
    if (c.has_event_id) {
      EXPECT_EQ(out.event_id().time_usec(), c.time_usec);
      EXPECT_EQ(out.event_id().value_2(), c.server);
      EXPECT_EQ(out.event_id().value_3(), c.process);
      EXPECT_TRUE(out.event_id().IsInitialized());
    }
    EXPECT_EQ(out.has_value_2(), c.has_number);
    if (c.has_number) {
      EXPECT_EQ(out.value_2(), c.number);
    }
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
