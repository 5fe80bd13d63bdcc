package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;

import org.junit.BeforeClass;
import org.junit.Test;

/** ScopedEnv, the exception checks, byte arrays, strings and serialized messages. */
public class JniUtilitiesTest {
  private static final int JNI_OK = 0;
  private static final int JNI_EDETACHED = -2;

  @BeforeClass
  public static void load() {
    EngineJniProbe.load();
  }

  @Test
  public void scopedEnvAttachesOnlyADetachedThreadAndDetachesOnlyWhatItAttached() {
    // {before, attached by the scope, inside, after}
    int[][] cases = {
      {0, JNI_OK, 0, JNI_OK, JNI_OK}, // the calling Java thread
      {1, JNI_EDETACHED, 1, JNI_OK, JNI_EDETACHED}, // a new std::thread
      {2, JNI_OK, 0, JNI_OK, JNI_OK}, // a std::thread that attached itself
    };
    for (int[] c : cases) {
      int[] expected = {c[1], c[2], c[3], c[4]};
      assertArrayEquals("mode " + c[0], expected, EngineJniProbe.scopedEnvStates(c[0]));
    }
  }

  @Test
  public void checkJniExceptionClearsAPendingExceptionAndIsSilentWithoutOne() {
    EngineJniProbe.takeLogs();
    assertArrayEquals(new boolean[] {false, false}, EngineJniProbe.checkJniException(false));
    assertEquals(0, EngineJniProbe.logs().size());
    assertArrayEquals(new boolean[] {true, false}, EngineJniProbe.checkJniException(true));
    assertEquals(1, EngineJniProbe.logsContaining("] CheckJNIException reporting:").size());
  }

  @Test
  public void scopedByteArrayReadsInPlaceAndNeverCopiesBack() {
    byte[] bytes = {1, 2, (byte) 0xff};
    assertEquals((3L << 32) + 1 + 2 + 255, EngineJniProbe.sumAndScribble(bytes));
    assertArrayEquals(new byte[] {1, 2, (byte) 0xff}, bytes);
    assertEquals(0L, EngineJniProbe.sumAndScribble(new byte[0]));
    assertEquals(0L, EngineJniProbe.sumAndScribble(null));
  }

  @Test
  public void stringsGiveTheirModifiedUtf8() {
    assertArrayEquals(new byte[] {'a', 'b'}, EngineJniProbe.stringBytes("ab"));
    assertArrayEquals(new byte[] {(byte) 0xc3, (byte) 0xa9}, EngineJniProbe.stringBytes("\u00e9"));
    // U+0000 is two bytes, so the copy does not stop there.
    assertArrayEquals(
        new byte[] {'x', (byte) 0xc0, (byte) 0x80, 'y'}, EngineJniProbe.stringBytes("x\u0000y"));
    assertEquals(6, EngineJniProbe.stringBytes("\ud83d\ude00").length);
    assertEquals(0, EngineJniProbe.stringBytes(null).length);
  }

  @Test
  public void messagesAreSerializedIntoAnArrayOfExactlyTheirSize() {
    byte[] update = new Wire().string(1, "uuid-1").build();
    assertArrayEquals(new Wire().bytes(1, update).build(), EngineJniProbe.serializeToolEvent("uuid-1", false));
    // The empty uuid is still present: the field is set.
    assertEquals(4, EngineJniProbe.serializeToolEvent("", false).length);
  }
}
