package orvane.graphics;

import com.zentrik.orvane.testing.StandinBitmap;

/**
 * The platform bitmap class that the engine's JNI signatures name, standing in for the platform's
 * own on this machine: the native bitmap stand-in reads its fields by name.
 */
public class Bitmap extends StandinBitmap {
  public Bitmap(int width, int height, int stride, int format) {
    super(width, height, stride, format);
  }

  /** A tightly packed RGBA 8888 bitmap. */
  public static Bitmap createRgba8888(int width, int height) {
    return new Bitmap(width, height, width * 4, FORMAT_RGBA_8888);
  }
}
