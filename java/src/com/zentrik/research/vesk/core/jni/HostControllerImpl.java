package com.zentrik.research.vesk.core.jni;

import orvane.graphics.Bitmap;

/**
 * The Java side of the drawing engine's host: the engine calls these methods from native code and
 * they hand each event to the host's callbacks. Messages arrive as serialized bytes.
 */
public class HostControllerImpl {
  /** What the host does with the engine's events; every method defaults to doing nothing. */
  public interface Callbacks {
    default void setTargetFPS(int fps) {}

    default int getTargetFPS() {
      return 60;
    }

    default void handleElementCreated(byte[] bundle, byte[] plenkBundle, byte[] sourceDetails) {}

    default void handleElementsMutated(
        byte[] mutation, byte[] plenkMutation, byte[] sourceDetails) {}

    default void handleElementsRemoved(byte[] elementIds, byte[] sourceDetails) {}

    default void requestImage(String uri) {}

    default void onImageExportComplete(Bitmap bitmap, long fingerprint) {}

    default void onSequencePointReached(int id) {}

    default void handleUndoRedoStateChanged(boolean canUndo, boolean canRedo) {}

    default void onToolEvent(byte[] toolEvent) {}

    default void onFlagChanged(int flag, boolean value) {}
  }

  private final Callbacks callbacks;

  public HostControllerImpl(Callbacks callbacks) {
    this.callbacks = callbacks;
  }

  /** Caches this class's method ids; runs before the first engine is made. */
  public static native boolean nativeInitClass();

  void setTargetFPS(int fps) {
    callbacks.setTargetFPS(fps);
  }

  int getTargetFPS() {
    return callbacks.getTargetFPS();
  }

  void handleElementCreated(byte[] bundle, byte[] plenkBundle, byte[] sourceDetails) {
    callbacks.handleElementCreated(bundle, plenkBundle, sourceDetails);
  }

  void handleElementsMutated(byte[] mutation, byte[] plenkMutation, byte[] sourceDetails) {
    callbacks.handleElementsMutated(mutation, plenkMutation, sourceDetails);
  }

  void handleElementsRemoved(byte[] elementIds, byte[] sourceDetails) {
    callbacks.handleElementsRemoved(elementIds, sourceDetails);
  }

  void requestImage(String uri) {
    callbacks.requestImage(uri);
  }

  void onImageExportComplete(Bitmap bitmap, long fingerprint) {
    callbacks.onImageExportComplete(bitmap, fingerprint);
  }

  void onSequencePointReached(int id) {
    callbacks.onSequencePointReached(id);
  }

  void handleUndoRedoStateChanged(boolean canUndo, boolean canRedo) {
    callbacks.handleUndoRedoStateChanged(canUndo, canRedo);
  }

  void onToolEvent(byte[] toolEvent) {
    callbacks.onToolEvent(toolEvent);
  }

  void onFlagChanged(int flag, boolean value) {
    callbacks.onFlagChanged(flag, value);
  }
}
