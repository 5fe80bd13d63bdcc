package com.zentrik.research.vesk.core.jni;

import orvane.graphics.Bitmap;

/**
 * The child process of the tests whose paths end the VM or need another HostControllerImpl. Its
 * argument names the path; "SURVIVED" follows when the process goes on.
 */
public final class EngineJniChild {
  private EngineJniChild() {}

  public static void main(String[] args) throws Exception {
    String mode = args[0];
    if (mode.equals("init-class")) {
      System.loadLibrary("quillora_native");
      try {
        System.out.println("RESULT " + HostControllerImpl.nativeInitClass());
      } catch (Throwable t) {
        System.out.println("THROWN " + t);
      }
      System.out.flush();
      return;
    }
    if (mode.equals("raise-before-install")) {
      // NativeStaticHelpers' method is not known yet.
      System.loadLibrary("qn_jni_probe");
      try {
        EngineJniProbe.raiseWithoutScope("early");
      } catch (RuntimeException e) {
        System.out.println("THROWN " + e);
      }
      System.out.flush();
      return;
    }
    EngineJniProbe.load();
    switch (mode) {
      case "registration-error":
        EngineJniProbe.failRegistration();
        break;
      case "check-or-die":
        EngineJniProbe.throwThenCheckOrDie();
        break;
      case "callback-throws":
        {
          HostControllerImpl host =
              new HostControllerImpl(
                  new HostControllerImpl.Callbacks() {
                    @Override
                    public void onSequencePointReached(int id) {
                      throw new IllegalStateException("host refuses sequence point " + id);
                    }
                  });
          EngineJniProbe.sequencePointReached(EngineJniProbe.newController(host, ""), 4, false);
          break;
        }
      case "create-bitmap-throws":
        {
          NativeStaticHelpers.setBitmapFactory(
              (w, h) -> {
                throw new IllegalStateException("no bitmap for " + w + "x" + h);
              });
          HostControllerImpl host =
              new HostControllerImpl(
                  new HostControllerImpl.Callbacks() {
                    @Override
                    public void onImageExportComplete(Bitmap bitmap, long fingerprint) {
                      System.out.println("EXPORT CALLED");
                    }
                  });
          EngineJniProbe.imageExportComplete(
              EngineJniProbe.newController(host, ""), 1, 1, new byte[4], 5);
          break;
        }
      case "serialize-without-env":
        EngineJniProbe.serializeToolEvent("u", true);
        break;
      case "bitmap-fail-info":
      case "bitmap-fail-lock":
      case "bitmap-fail-unlock":
        {
          Bitmap bitmap = Bitmap.createRgba8888(2, 2);
          int result = Integer.parseInt(args[1]);
          if (mode.endsWith("info")) {
            bitmap.failGetInfo = result;
          } else if (mode.endsWith("-lock")) {
            bitmap.failLock = result;
          } else {
            bitmap.failUnlock = result;
          }
          EngineJniProbe.wrapBitmap(bitmap, (byte) 1);
          break;
        }
      default:
        throw new IllegalArgumentException(mode);
    }
    System.out.println("SURVIVED");
    System.out.flush();
  }
}
