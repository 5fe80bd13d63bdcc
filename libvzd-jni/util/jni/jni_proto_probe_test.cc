// Natives of the Java test class JniProtoTest, over a small message: field 1
// optional bytes "payload", field 2 required uint32 "id".
#include <jni.h>

#include <string>

#include "offline/common/status.h"
#include "serix/io/coded_stream.h"
#include "serix/message_lite.h"
#include "util/jni/jni_conversions.h"
#include "util/jni/jni_proto.h"

namespace jni = carmo::vzd::orvane::jni;
using carmo_vzd_offline::common::Status;
using zentrik::serix::io::CodedInputStream;
using zentrik::serix::io::CodedOutputStream;

namespace {

// A tag is the field number shifted left by 3, with the wire type in the low bits: 1 << 3 | 2 is
// 10 (length-delimited), and 2 << 3 | 0 is 16 (varint).
constexpr uint32_t kPayloadTag = (1 << 3) | 2;
constexpr uint32_t kIdTag = (2 << 3) | 0;

// A hand-written message whose wire format is small enough to check byte by byte. Sizing, writing
// and parsing must agree on the same two fields, and the has_ flags, not the values, decide what
// is present, so an empty payload or an id of 0 is still encoded.
class ProbeMessage : public zentrik::serix::MessageLite {
 public:
  std::string GetTypeName() const override { return "vzd.test.ProbeMessage"; }
  MessageLite* New() const override { return new ProbeMessage; }
  MessageLite* New(zentrik::serix::Arena*) const override { return new ProbeMessage; }
  void Clear() override { *this = ProbeMessage(); }
  // Only the required id counts; a missing payload leaves the message complete.
  bool IsInitialized() const override { return has_id; }
  void MergeFromMessage(const MessageLite& other) override {
    // The cast is unchecked, so `other` must be a ProbeMessage.
    const auto& from = static_cast<const ProbeMessage&>(other);
    if (from.has_payload) set_payload(from.payload);
    if (from.has_id) set_id(from.id);
  }
  // Knows only its two fields; anything else is malformed for it.
  bool MergeFieldsFrom(CodedInputStream* input) override {
    for (;;) {
      uint32_t tag = input->ReadTag();
      // Tag 0 is no valid field and marks the end of the input, the one way to leave this loop
      // with success.
      if (tag == 0) return true;
      if (tag == kPayloadTag) {
        int length;
        // The flag is set only after length and contents were both read, so a truncated field
        // doesn't count as present.
        if (!input->ReadLength(&length) || !input->ReadString(&payload, length)) return false;
        has_payload = true;
      } else if (tag == kIdTag) {
        if (!input->ReadVarint32(&id)) return false;
        has_id = true;
      } else {
        return false;
      }
    }
  }
  size_t ComputeByteSize() const override {
    size_t size = 0;
    if (has_payload) {
      // The leading 1 is the tag, a single byte because both tags are below 128. Payload "ab" with
      // id 300 gives 1 + 1 + 2 for field 1 and 1 + 2 for field 2, 7 in all.
      size += 1 + CodedOutputStream::VarintSize32(static_cast<uint32_t>(payload.size())) +
              payload.size();
    }
    if (has_id) size += 1 + CodedOutputStream::VarintSize32(id);
    cached_size_ = static_cast<int>(size);
    return size;
  }
  // Must write exactly as many bytes as ComputeByteSize counted, since the Java array is allocated
  // from that number. Payload "ab" with id 300 comes out as 0A 02 61 62 10 AC 02.
  void SerializeFields(CodedOutputStream* output) const override {
    if (has_payload) {
      output->WriteTag(kPayloadTag);
      output->WriteVarint32(static_cast<uint32_t>(payload.size()));
      output->WriteRaw(payload.data(), static_cast<int>(payload.size()));
    }
    if (has_id) {
      output->WriteTag(kIdTag);
      output->WriteVarint32(id);
    }
  }
  // Holds the result of the latest ComputeByteSize, and 0 before the first; setting a field does
  // not refresh it.
  int GetCachedSize() const override { return cached_size_; }
  size_t ObjectSize() const override { return sizeof(ProbeMessage); }

  void set_payload(const std::string& p) {
    payload = p;
    has_payload = true;
  }
  void set_id(uint32_t i) {
    id = i;
    has_id = true;
  }

  std::string payload;
  bool has_payload = false;
  uint32_t id = 0;
  bool has_id = false;

 private:
  mutable int cached_size_ = 0;
};

// A null payload leaves field 1 out, a negative id field 2.
ProbeMessage MakeMessage(JNIEnv* env, jbyteArray payload, jint id) {
  ProbeMessage message;
  // An empty but non-null array sets the field, so it is encoded as a tag and a zero length.
  if (payload != nullptr) message.set_payload(jni::JavaByteArrayToString(env, payload));
  if (id >= 0) message.set_id(static_cast<uint32_t>(id));
  return message;
}

}  // namespace

extern "C" JNIEXPORT jbyteArray JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniProtoTest_serialize(JNIEnv* env, jclass,
                                                                     jbyteArray payload, jint id,
                                                                     jboolean with_length) {
  ProbeMessage message = MakeMessage(env, payload, id);
  return with_length ? jni::SerializeProtoToJavaBytesWithLength(env, message)
                     : jni::SerializeProtoToJavaBytes(env, message);
}

extern "C" JNIEXPORT jobjectArray JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniProtoTest_responseArray(
    JNIEnv* env, jclass, jbyteArray payload, jint id, jint code, jint logged_code) {
  // Code 0 selects the default status, and `logged_code` is then ignored.
  Status status = code == 0 ? Status() : Status(code, logged_code);
  return jni::MakeResponseArray(env, MakeMessage(env, payload, id), status);
}

// Parses into a message whose payload was "kept"; answers the parse result
// and the payload and id afterwards as "true|payload|id".
extern "C" JNIEXPORT jstring JNICALL
Java_com_zentrik_orvane_apps_vzd_map_util_jni_JniProtoTest_parse(JNIEnv* env, jclass,
                                                                 jbyteArray bytes) {
  ProbeMessage message;
  // The marker shows whether a failed parse touched the message: null `bytes` return before
  // parsing and give "false|kept|-".
  message.set_payload("kept");
  bool parsed = jni::ParseProtoFromJavaBytes(env, bytes, &message);
  std::string text = std::string(parsed ? "true" : "false") + "|" + message.payload + "|" +
                     (message.has_id ? std::to_string(message.id) : "-");
  // A payload byte from 128 up appears in the answer as one character of the same value, so Java
  // can compare raw bytes.
  return jni::StringToJavaString(env, text);
}
