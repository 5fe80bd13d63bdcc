/** The floor of a classification from Java: a native of the same signature that does nothing. */
public final class EmptyClassifier {
  private EmptyClassifier() {}

  public static native String classify(orvane.graphics.Bitmap bitmap);
}
