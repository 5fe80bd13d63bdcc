/** An empty native, the baseline of one engine command through its native. */
public final class NativeBench {
  private NativeBench() {}

  public static native void emptyNative(long handle, byte[] bytes);
}
