package com.zentrik.orvane.apps.vzd.map.util.jni;

/**
 * Entry of the native library's registration protocol. Initialised before any other class with
 * natives; then the exception class of native errors is registered. Native code reports through
 * the two static callbacks below.
 */
public final class NativeHelper {
  /** Receives what native code reports. */
  public interface Callbacks {
    /** A native was called on an object whose native handle is zero. */
    void onNotInitialized(Object caller);

    /** The natives of {@code clazz} could not be registered. */
    void onRegistrationError(Class<?> clazz);
  }

  private static final Callbacks THROWING =
      new Callbacks() {
        @Override
        public void onNotInitialized(Object caller) {
          throw new IllegalStateException(
              "native object of " + caller.getClass().getName() + " is not initialized");
        }

        @Override
        public void onRegistrationError(Class<?> clazz) {
          throw new UnsatisfiedLinkError("cannot register the natives of " + clazz.getName());
        }
      };

  private static volatile Callbacks callbacks = THROWING;

  private NativeHelper() {}

  /** Replaces the callbacks; null restores the default, which throws. */
  public static void setCallbacks(Callbacks c) {
    callbacks = c == null ? THROWING : c;
  }

  /**
   * Registers this class's natives and then {@code exceptionClass}, which needs a constructor
   * (String message, int code, int loggedCode). Returns false when registration failed.
   */
  public static boolean initialize(Class<? extends Throwable> exceptionClass) {
    if (!nativeInitClass()) {
      return false;
    }
    nativeRegisterExceptionClass(exceptionClass);
    return true;
  }

  public static native boolean nativeInitClass();

  public static native void nativeRegisterExceptionClass(Class<?> exceptionClass);

  // Up-calls from native code.
  private static void onNotInitialized(Object caller) {
    callbacks.onNotInitialized(caller);
  }

  private static void onRegistrationError(Class<?> clazz) {
    callbacks.onRegistrationError(clazz);
  }
}
