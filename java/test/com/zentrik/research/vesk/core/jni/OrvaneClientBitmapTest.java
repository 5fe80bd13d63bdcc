package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.util.List;
import orvane.graphics.Bitmap;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** Host bitmaps as the engine wraps them: validated, locked for the wrapper's life, refused. */
public class OrvaneClientBitmapTest {
  private static final String VALIDATE =
      " in static bool quillora::orvane::OrvaneClientBitmap::validateImage(const"
          + " OrvaneBitmapInfo&) at orvane_client_bitmap.cc:";

  @BeforeClass
  public static void load() {
    EngineJniProbe.load();
  }

  @Before
  public void forgetEarlierLogs() {
    EngineJniProbe.takeLogs();
  }

  @Test
  public void aValidBitmapIsLockedWhileWrappedAndItsPixelsWritten() {
    Bitmap bitmap = Bitmap.createRgba8888(2, 3);
    int[] seen = EngineJniProbe.wrapBitmap(bitmap, (byte) 7);
    // usable, width, height, RGBA 8888, one lock held while wrapped
    assertArrayEquals(new int[] {1, 2, 3, 1, 1}, seen);
    assertEquals(0, bitmap.lockCount);
    for (int i = 0; i < 24; i++) {
      assertEquals(7, bitmap.pixels.get(i));
    }
    assertEquals(0, EngineJniProbe.logsContaining("E ").size());
  }

  @Test
  public void eachBrokenExpectationIsReportedAndTheBitmapRefused() {
    Object[][] cases = {
      {new Bitmap(0, 2, 0, Bitmap.FORMAT_RGBA_8888), "bitmapInfo.width >= 1"},
      {new Bitmap(2, 0, 8, Bitmap.FORMAT_RGBA_8888), "bitmapInfo.height >= 1"},
      {new Bitmap(2, 2, 8, Bitmap.FORMAT_RGB_565),
          "bitmapInfo.format == ORVANE_BITMAP_FORMAT_RGBA_8888"},
      {new Bitmap(2, 2, 12, Bitmap.FORMAT_RGBA_8888), "bitmapInfo.width * 4 == bitmapInfo.stride"},
      // 2^30 + 1 times 4 wraps to 4 in 32 bits.
      {new Bitmap(0x40000001, 1, 4, Bitmap.FORMAT_RGBA_8888),
          "bitmapInfo.width * 4 == bitmapInfo.stride"},
    };
    for (Object[] c : cases) {
      Bitmap bitmap = (Bitmap) c[0];
      String check = (String) c[1];
      try {
        EngineJniProbe.wrapBitmap(bitmap, (byte) 9);
        fail(check + ": not reported");
      } catch (RuntimeException e) {
        assertEquals(check, "exit", e.getMessage());
      }
      List<String> reports = EngineJniProbe.logsContaining("] expected ");
      assertEquals(check + ": " + reports, 1, reports.size());
      assertTrue(reports.get(0), reports.get(0).contains("] expected " + check + VALIDATE));
      // Refused: never locked, nothing written.
      assertEquals(check, 0, bitmap.lockCount);
      for (int i = 0; i < bitmap.pixels.capacity(); i++) {
        assertEquals(check, 0, bitmap.pixels.get(i));
      }
    }
  }
}
