package com.zentrik.research.vesk.core.jni;

import java.util.ArrayList;
import java.util.List;
import orvane.graphics.Bitmap;

/**
 * A host that records what the engine tells it: every event in arrival order as a short text in
 * {@link #events}, the payloads in lists of their own, and the frame rate last asked for.
 */
final class RecordingHost implements HostControllerImpl.Callbacks {
  final List<String> events = new ArrayList<>();
  final List<Integer> sequencePoints = new ArrayList<>();
  final List<byte[]> created = new ArrayList<>();
  final List<byte[]> createdPlenk = new ArrayList<>();
  final List<byte[]> createdSource = new ArrayList<>();
  final List<byte[]> mutated = new ArrayList<>();
  final List<byte[]> mutatedSource = new ArrayList<>();
  final List<byte[]> removed = new ArrayList<>();
  final List<byte[]> removedSource = new ArrayList<>();
  final List<Bitmap> exports = new ArrayList<>();
  final List<Long> exportFingerprints = new ArrayList<>();
  /** The engine starts at rest: it asks for a rate only when it changes. */
  int fps;
  /** Thrown by every undo state call once recorded, when set. */
  RuntimeException undoRedoThrows;

  @Override
  public void setTargetFPS(int rate) {
    fps = rate;
  }

  @Override
  public int getTargetFPS() {
    return fps;
  }

  @Override
  public void onSequencePointReached(int id) {
    events.add("sequence " + id);
    sequencePoints.add(id);
  }

  @Override
  public void handleElementCreated(byte[] bundle, byte[] plenkBundle, byte[] sourceDetails) {
    events.add("created");
    created.add(bundle);
    createdPlenk.add(plenkBundle);
    createdSource.add(sourceDetails);
  }

  @Override
  public void handleElementsMutated(byte[] mutation, byte[] plenkMutation, byte[] sourceDetails) {
    events.add("mutated");
    mutated.add(mutation);
    mutatedSource.add(sourceDetails);
  }

  @Override
  public void handleElementsRemoved(byte[] elementIds, byte[] sourceDetails) {
    events.add("removed");
    removed.add(elementIds);
    removedSource.add(sourceDetails);
  }

  @Override
  public void requestImage(String uri) {
    events.add("requestImage " + uri);
  }

  @Override
  public void onImageExportComplete(Bitmap bitmap, long fingerprint) {
    events.add("export");
    exports.add(bitmap);
    exportFingerprints.add(fingerprint);
  }

  @Override
  public void handleUndoRedoStateChanged(boolean canUndo, boolean canRedo) {
    events.add("undoRedo " + canUndo + " " + canRedo);
    if (undoRedoThrows != null) {
      throw undoRedoThrows;
    }
  }

  @Override
  public void onFlagChanged(int flag, boolean value) {
    events.add("flag " + flag + " " + value);
  }
}
