/*
 * Tests extensions of a message through typed access, the wire format, and the registry that links
 * a number to a payload type. Bytes whose number and wire type match a registration become typed
 * values, and the rest remain unknown fields that are written back unchanged. Registration is
 * shared by the whole process, which is why the conflicting registrations run in death tests.
 */
#include "bytes_util.h"
#include "extendable.sx.h"
#include "extension.sx.h"
#include "gtest/gtest.h"

namespace {

using schemac_test::Extendable;
using schemac_test::ext::Other;
using schemac_test::ext::Payload;
using schemac_testing::Bytes;
using schemac_testing::Hex;

TEST(ExtensionTest, RegisteredExtensionsRoundTripInFieldOrder) {
  Extendable m;
  m.set_b(2);
  m.MutableExtension(schemac_test::ext::other)->set_s("o");
  m.MutableExtension(Payload::payload)->set_v(9);
  m.set_a(1);
  // Extensions are merged into the order of field numbers, whatever the order of the setters: a is
  // 1, payload 10 (0x52 = 10 << 3 | 2), b 20 (key 160, bytes 0xa0 0x01) and other 100 (key 802,
  // bytes 0xa2 0x06).
  const std::string expected = Bytes({0x08, 0x01, 0x52, 0x02, 0x08, 0x09, 0xa0, 0x01, 0x02,
                                      0xa2, 0x06, 0x03, 0x0a, 0x01, 'o'});
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(expected));
  Extendable parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  EXPECT_TRUE(parsed.HasExtension(Payload::payload));
  EXPECT_EQ(parsed.GetExtension(Payload::payload).v(), 9);
  EXPECT_EQ(parsed.GetExtension(schemac_test::ext::other).s(), "o");
  EXPECT_TRUE(parsed.unknown_fields().empty());
  EXPECT_EQ(Hex(parsed.SerializeAsString()), Hex(expected));
}

TEST(ExtensionTest, UnregisteredNumberAndWrongWireTypeStayUnknown) {
  const std::string input = Bytes({0x58, 0x05,         // 11: no extension registered
                                   0x50, 0x07});       // 10: registered as message, sent as varint
  Extendable m;
  ASSERT_TRUE(m.ParseFromString(input));
  EXPECT_FALSE(m.HasExtension(Payload::payload));
  EXPECT_EQ(Hex(m.unknown_fields()), Hex(input));
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(input));
}

TEST(ExtensionTest, ClearKeepsTheEntryAndReusesIt) {
  Extendable m;
  Payload* payload = m.MutableExtension(Payload::payload);
  payload->set_v(1);
  m.Clear();
  EXPECT_FALSE(m.HasExtension(Payload::payload));
  EXPECT_EQ(m.SerializeAsString(), "");
  ASSERT_TRUE(m.ParseFromString(Bytes({0x52, 0x02, 0x08, 0x03})));
  // The same address shows that the entry was reused, so a pointer taken before Clear() still
  // refers to the live payload.
  EXPECT_EQ(m.MutableExtension(Payload::payload), payload);
  EXPECT_EQ(payload->v(), 3);
}

TEST(ExtensionTest, RequiredFieldsInsideExtensionsAreChecked) {
  Extendable m;
  // Asking for the mutable extension is enough to make it present, with its required v still
  // unset.
  m.MutableExtension(Payload::payload);
  EXPECT_FALSE(m.IsInitialized());
  m.MutableExtension(Payload::payload)->set_v(1);
  EXPECT_TRUE(m.IsInitialized());
}

TEST(ExtensionTest, MergeCopyAndSwap) {
  Extendable a;
  a.MutableExtension(Payload::payload)->set_v(4);
  Extendable b;
  b.MergeFrom(a);
  EXPECT_EQ(b.GetExtension(Payload::payload).v(), 4);
  Extendable c(a);
  EXPECT_EQ(c.GetExtension(Payload::payload).v(), 4);
  Extendable d;
  d.Swap(&c);
  EXPECT_TRUE(d.HasExtension(Payload::payload));
  EXPECT_FALSE(c.HasExtension(Payload::payload));
}

TEST(ExtensionDeathTest, DuplicateRegistrationIsFatal) {
  // Number 10 must be taken before the first death check, or the registration there would not be a
  // duplicate.
  Payload::default_instance();  // registers the file's extensions
  EXPECT_DEATH(zentrik::serix::internal::RegisterExtension(
                   Extendable::internal_default_instance(), 10, 11, false, false,
                   Payload::internal_default_instance()),
               "Multiple extension registrations for type \"schemac_test.Extendable\", field "
               "number 10.");
  EXPECT_DEATH(zentrik::serix::internal::RegisterExtension(
                   Extendable::internal_default_instance(), 12, 5, false, false, nullptr),
               "CHECK failed: type == WireFormatLite::TYPE_MESSAGE");
}

}  // namespace
