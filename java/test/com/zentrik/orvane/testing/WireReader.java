package com.zentrik.orvane.testing;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/** Reads a message in wire form into its fields, each kept with its number and raw value. */
public final class WireReader {
  private static final class Field {
    final int number;
    final int wireType;
    final long scalar;
    final byte[] bytes;

    Field(int number, int wireType, long scalar, byte[] bytes) {
      this.number = number;
      this.wireType = wireType;
      this.scalar = scalar;
      this.bytes = bytes;
    }
  }

  private final List<Field> fields = new ArrayList<>();
  private final byte[] message;

  public WireReader(byte[] message) {
    this.message = message;
    int[] at = {0};
    while (at[0] < message.length) {
      long key = varint(message, at);
      int number = (int) (key >>> 3);
      int type = (int) (key & 7);
      switch (type) {
        case 0:
          fields.add(new Field(number, type, varint(message, at), null));
          break;
        case 1:
          fields.add(new Field(number, type, little(message, at, 8), null));
          break;
        case 5:
          fields.add(new Field(number, type, little(message, at, 4), null));
          break;
        case 2:
          int length = (int) varint(message, at);
          if (length < 0 || at[0] + length > message.length) {
            throw new IllegalArgumentException("length past the end");
          }
          fields.add(
              new Field(number, type, 0, Arrays.copyOfRange(message, at[0], at[0] + length)));
          at[0] += length;
          break;
        default:
          throw new IllegalArgumentException("wire type " + type);
      }
    }
  }

  /** The bytes read. */
  public byte[] build() {
    return message.clone();
  }

  public boolean has(int number) {
    return fields.stream().anyMatch(f -> f.number == number);
  }

  /** How many values of the field there are, of any wire type. */
  public int count(int number) {
    return (int) fields.stream().filter(f -> f.number == number).count();
  }

  /** The key of every field read (number << 3 | wire type), in wire order. */
  public List<Long> keys() {
    List<Long> out = new ArrayList<>();
    for (Field f : fields) {
      out.add(((long) f.number << 3) | f.wireType);
    }
    return out;
  }

  /** Every length-delimited value of the field, in order. */
  public List<byte[]> messages(int number) {
    List<byte[]> out = new ArrayList<>();
    for (Field f : fields) {
      if (f.number == number && f.bytes != null) {
        out.add(f.bytes);
      }
    }
    return out;
  }

  /** Every length-delimited value of the field, each read as a message. */
  public List<WireReader> readers(int number) {
    List<WireReader> out = new ArrayList<>();
    for (byte[] b : messages(number)) {
      out.add(new WireReader(b));
    }
    return out;
  }

  /** The last value of a message field, an empty message when absent. */
  public WireReader message(int number) {
    List<byte[]> all = messages(number);
    return new WireReader(all.isEmpty() ? new byte[0] : all.get(all.size() - 1));
  }

  /** The last value of a string field, "" when absent. */
  public String string(int number) {
    return string(number, "");
  }

  /** The last value of a string field, or the default when absent. */
  public String string(int number, String absent) {
    List<byte[]> all = messages(number);
    return all.isEmpty() ? absent : new String(all.get(all.size() - 1), StandardCharsets.UTF_8);
  }

  public List<String> strings(int number) {
    List<String> out = new ArrayList<>();
    for (byte[] b : messages(number)) {
      out.add(new String(b, StandardCharsets.UTF_8));
    }
    return out;
  }

  /** Every varint of the field, packed or not; zigzag-decoded when asked. */
  public List<Long> varints(int number, boolean zigzag) {
    List<Long> out = new ArrayList<>();
    for (Field f : fields) {
      if (f.number != number) {
        continue;
      }
      if (f.bytes == null) {
        out.add(f.scalar);
      } else {
        int[] at = {0};
        while (at[0] < f.bytes.length) {
          out.add(varint(f.bytes, at));
        }
      }
    }
    if (zigzag) {
      out.replaceAll(v -> (v >>> 1) ^ -(v & 1));
    }
    return out;
  }

  /** The last value of a varint field, or the default when absent. */
  public long varint(int number, long absent) {
    List<Long> all = varints(number, false);
    return all.isEmpty() ? absent : all.get(all.size() - 1);
  }

  /** The last value of a float field, or the default when absent. */
  public float float32(int number, float absent) {
    float value = absent;
    for (Field f : fields) {
      if (f.number == number && f.wireType == 5) {
        value = Float.intBitsToFloat((int) f.scalar);
      }
    }
    return value;
  }

  /** The last value of a double field, or the default when absent. */
  public double float64(int number, double absent) {
    double value = absent;
    for (Field f : fields) {
      if (f.number == number && f.wireType == 1) {
        value = Double.longBitsToDouble(f.scalar);
      }
    }
    return value;
  }

  private static long varint(byte[] b, int[] at) {
    long value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at[0] >= b.length) {
        throw new IllegalArgumentException("varint past the end");
      }
      int c = b[at[0]++] & 0xff;
      value |= (long) (c & 0x7f) << shift;
      if ((c & 0x80) == 0) {
        return value;
      }
    }
    throw new IllegalArgumentException("varint too long");
  }

  private static long little(byte[] b, int[] at, int n) {
    if (at[0] + n > b.length) {
      throw new IllegalArgumentException("fixed past the end");
    }
    long v = 0;
    for (int i = n - 1; i >= 0; --i) {
      v = (v << 8) | (b[at[0] + i] & 0xff);
    }
    at[0] += n;
    return v;
  }
}
