package com.zentrik.research.vesk.core.jni;

import java.io.ByteArrayOutputStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.util.Base64;

/** Writes the few message fields the tests need in wire form, fields in the order given. */
final class Wire {
  private final ByteArrayOutputStream out = new ByteArrayOutputStream();

  Wire varint(int field, long value) {
    writeVarint((long) field << 3);
    writeVarint(value);
    return this;
  }

  Wire float32(int field, float value) {
    writeVarint(((long) field << 3) | 5);
    out.writeBytes(
        ByteBuffer.allocate(4).order(ByteOrder.LITTLE_ENDIAN).putFloat(value).array());
    return this;
  }

  Wire bytes(int field, byte[] value) {
    writeVarint(((long) field << 3) | 2);
    writeVarint(value.length);
    out.writeBytes(value);
    return this;
  }

  Wire string(int field, String value) {
    return bytes(field, value.getBytes(StandardCharsets.UTF_8));
  }

  /** The Base64 text of a message, as the collaboration layer carries it. */
  Wire base64(int field, byte[] message) {
    return string(field, Base64.getEncoder().encodeToString(message));
  }

  byte[] build() {
    return out.toByteArray();
  }

  private void writeVarint(long value) {
    while ((value & ~0x7fL) != 0) {
      out.write((int) ((value & 0x7f) | 0x80));
      value >>>= 7;
    }
    out.write((int) value);
  }
}
