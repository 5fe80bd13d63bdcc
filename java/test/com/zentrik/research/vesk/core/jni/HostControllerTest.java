package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import orvane.graphics.Bitmap;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** The engine's events as the Java host receives them through OrvaneHostController. */
public class HostControllerTest {
  private static final String[] NAMES = {
    "setTargetFPS", "getTargetFPS", "handleElementCreated", "handleElementsMutated",
    "handleElementsRemoved", "requestImage", "onImageExportComplete", "onSequencePointReached",
    "handleUndoRedoStateChanged", "onToolEvent", "onFlagChanged",
  };
  private static final String[] SIGNATURES = {
    "(I)V", "()I", "([B[B[B)V", "([B[B[B)V", "([B[B)V", "(Ljava/lang/String;)V",
    "(Lorvane/graphics/Bitmap;J)V", "(I)V", "(ZZ)V", "([B)V", "(IZ)V",
  };

  // An element with opaque text, a transform moved by (1.5, -2), from the host with data 9.
  private static final byte[] ELEMENT = new Wire().string(4, "ink").build();
  private static final byte[] TRANSFORM = new Wire().float32(1, 1.5f).float32(2, -2f).build();
  private static final byte[] SOURCE = new Wire().varint(1, 2).varint(2, 9).build();

  /** Every call the host received, as text, plus the last arrays and bitmap. */
  static final class Recorder implements HostControllerImpl.Callbacks {
    final List<String> calls = new ArrayList<>();
    final List<byte[]> arrays = new ArrayList<>();
    Bitmap bitmap;
    int targetFps = 60;

    @Override
    public void setTargetFPS(int fps) {
      calls.add("setTargetFPS " + fps);
    }

    @Override
    public int getTargetFPS() {
      calls.add("getTargetFPS");
      return targetFps;
    }

    @Override
    public void handleElementCreated(byte[] bundle, byte[] plenkBundle, byte[] sourceDetails) {
      calls.add("handleElementCreated");
      arrays.addAll(List.of(bundle, plenkBundle, sourceDetails));
    }

    @Override
    public void handleElementsMutated(byte[] mutation, byte[] plenkMutation, byte[] sourceDetails) {
      calls.add("handleElementsMutated");
      arrays.addAll(List.of(mutation, plenkMutation, sourceDetails));
    }

    @Override
    public void handleElementsRemoved(byte[] elementIds, byte[] sourceDetails) {
      calls.add("handleElementsRemoved");
      arrays.addAll(List.of(elementIds, sourceDetails));
    }

    @Override
    public void requestImage(String uri) {
      calls.add("requestImage " + uri);
    }

    @Override
    public void onImageExportComplete(Bitmap bitmap, long fingerprint) {
      calls.add("onImageExportComplete " + Long.toHexString(fingerprint));
      this.bitmap = bitmap;
    }

    @Override
    public void onSequencePointReached(int id) {
      calls.add("onSequencePointReached " + id + " " + Thread.currentThread().getName());
    }

    @Override
    public void handleUndoRedoStateChanged(boolean canUndo, boolean canRedo) {
      calls.add("handleUndoRedoStateChanged " + canUndo + " " + canRedo);
    }

    @Override
    public void onToolEvent(byte[] toolEvent) {
      calls.add("onToolEvent");
      arrays.add(toolEvent);
    }

    @Override
    public void onFlagChanged(int flag, boolean value) {
      calls.add("onFlagChanged " + flag + " " + value);
    }
  }

  private Recorder recorder;
  private long controller;

  @BeforeClass
  public static void load() {
    EngineJniProbe.load();
  }

  @Before
  public void makeController() {
    recorder = new Recorder();
    controller = EngineJniProbe.newController(new HostControllerImpl(recorder), "orvane-test");
    EngineJniProbe.takeLogs();
  }

  @After
  public void freeController() {
    EngineJniProbe.freeController(controller);
    NativeStaticHelpers.setBitmapFactory(null);
  }

  @Test
  public void initClassCachesTheElevenMethodsInOrder() {
    assertTrue(HostControllerImpl.nativeInitClass());
    assertTrue(EngineJniProbe.hostMethodIdsMatch(HostControllerImpl.class, NAMES, SIGNATURES));
  }

  @Test
  public void anAddedElementArrivesAsBundleCollaborationBundleAndSource() {
    byte[] bundle =
        new Wire().string(1, "uuid-a").bytes(2, ELEMENT).bytes(3, TRANSFORM).build();
    EngineJniProbe.elementAdded(controller, bundle, "below-b", SOURCE);
    assertEquals(List.of("handleElementCreated"), recorder.calls);
    assertArrayEquals(bundle, recorder.arrays.get(0));
    byte[] plenk = new Wire().string(1, "uuid-a").base64(2, ELEMENT).base64(3, TRANSFORM).build();
    assertArrayEquals(plenk, recorder.arrays.get(1));
    assertArrayEquals(SOURCE, recorder.arrays.get(2));
  }

  @Test
  public void aBundleTheConversionRefusesMakesNoCall() {
    byte[] withoutUuid = new Wire().bytes(2, ELEMENT).bytes(3, TRANSFORM).build();
    EngineJniProbe.elementAdded(controller, withoutUuid, "", SOURCE);
    assertEquals(List.of(), recorder.calls);
    assertEquals(1, EngineJniProbe.logsContaining("] missing uuid").size());
  }

  @Test
  public void aMutationArrivesAsMutationCollaborationMutationAndSource() {
    byte[] mutation =
        new Wire().string(1, "m1").string(1, "m2").bytes(2, TRANSFORM).bytes(2, new byte[0]).build();
    EngineJniProbe.elementsMutated(controller, mutation, SOURCE);
    assertEquals(List.of("handleElementsMutated"), recorder.calls);
    assertArrayEquals(mutation, recorder.arrays.get(0));
    byte[] plenk =
        new Wire().string(1, "m1").string(1, "m2").base64(2, TRANSFORM).base64(2, new byte[0])
            .build();
    assertArrayEquals(plenk, recorder.arrays.get(1));
    assertArrayEquals(SOURCE, recorder.arrays.get(2));

    // One transform for two uuids: refused, no call.
    byte[] mismatched = new Wire().string(1, "m1").string(1, "m2").bytes(2, TRANSFORM).build();
    EngineJniProbe.elementsMutated(controller, mismatched, SOURCE);
    assertEquals(1, recorder.calls.size());
  }

  @Test
  public void removedElementsArriveAsIdsAndSource() {
    byte[] ids = new Wire().string(1, "r1").string(1, "r2").build();
    EngineJniProbe.elementsRemoved(controller, ids, SOURCE);
    assertEquals(List.of("handleElementsRemoved"), recorder.calls);
    assertArrayEquals(ids, recorder.arrays.get(0));
    assertArrayEquals(SOURCE, recorder.arrays.get(1));
  }

  @Test
  public void anExportFillsABitmapOfItsSizeInRowOrderAndPassesTheFingerprint() {
    byte[] rgba = new byte[24];
    for (int i = 0; i < rgba.length; i++) {
      rgba[i] = (byte) (i * 10 + 1);
    }
    EngineJniProbe.imageExportComplete(controller, 2, 3, rgba, 0x8877665544332211L);
    assertEquals(List.of("onImageExportComplete 8877665544332211"), recorder.calls);
    Bitmap bitmap = recorder.bitmap;
    assertEquals(2, bitmap.width);
    assertEquals(3, bitmap.height);
    assertEquals(8, bitmap.stride);
    assertEquals(0, bitmap.lockCount);
    byte[] pixels = new byte[24];
    bitmap.pixels.get(0, pixels);
    assertArrayEquals(rgba, pixels);
  }

  @Test
  public void anExportThatDoesNotFitItsBitmapCopiesNothing() {
    Object[][] cases = {
      // bitmap, bytes exported, whether validation reports the bitmap
      {Bitmap.createRgba8888(3, 2), 24, false}, // the factory's bitmap has another shape
      {new Bitmap(2, 3, 8, Bitmap.FORMAT_RGBA_4444), 24, true},
      {Bitmap.createRgba8888(2, 3), 20, false}, // too few bytes
      {Bitmap.createRgba8888(2, 3), 28, false}, // too many bytes
    };
    for (Object[] c : cases) {
      Bitmap made = (Bitmap) c[0];
      NativeStaticHelpers.setBitmapFactory((w, h) -> made);
      recorder.calls.clear();
      boolean reported = false;
      try {
        EngineJniProbe.imageExportComplete(controller, 2, 3, filled((Integer) c[1]), 3);
      } catch (RuntimeException refusedByValidation) {
        assertEquals("exit", refusedByValidation.getMessage());
        reported = true;
      }
      assertEquals(c[2], reported);
      assertEquals(List.of("onImageExportComplete 3"), recorder.calls);
      assertSame(made, recorder.bitmap);
      assertEquals(0, made.lockCount);
      for (int i = 0; i < made.pixels.capacity(); i++) {
        assertEquals(0, made.pixels.get(i));
      }
    }
    NativeStaticHelpers.setBitmapFactory((w, h) -> null);
    EngineJniProbe.imageExportComplete(controller, 2, 3, filled(24), 4);
    assertNull(recorder.bitmap);
  }

  @Test
  public void anEmptyExportHandsTheHostNoBitmapAndTheFingerprint() {
    List<String> made = new ArrayList<>();
    NativeStaticHelpers.setBitmapFactory(
        (w, h) -> {
          made.add(w + "x" + h);
          return Bitmap.createRgba8888(w, h);
        });
    int[][] sizes = {{0, 0}, {0, 3}, {2, 0}};
    for (int[] size : sizes) {
      recorder.calls.clear();
      recorder.bitmap = Bitmap.createRgba8888(1, 1);
      EngineJniProbe.imageExportComplete(controller, size[0], size[1], new byte[0], -7);
      assertEquals(List.of("onImageExportComplete fffffffffffffff9"), recorder.calls);
      assertNull(size[0] + "x" + size[1], recorder.bitmap);
    }
    assertEquals(List.of(), made);
    assertEquals(List.of(), EngineJniProbe.logs());

    // The smallest image with pixels still gets its bitmap.
    EngineJniProbe.imageExportComplete(controller, 1, 1, new byte[] {1, 2, 3, 4}, 1);
    assertEquals(List.of("1x1"), made);
    byte[] pixel = new byte[4];
    recorder.bitmap.pixels.get(0, pixel);
    assertArrayEquals(new byte[] {1, 2, 3, 4}, pixel);
  }

  @Test
  public void aThrowingUndoRedoHandlerReachesTheCaller() {
    HostControllerImpl throwing =
        new HostControllerImpl(
            new HostControllerImpl.Callbacks() {
              @Override
              public void handleUndoRedoStateChanged(boolean canUndo, boolean canRedo) {
                throw new IllegalStateException("undo " + canUndo + " redo " + canRedo);
              }
            });
    long other = EngineJniProbe.newController(throwing, "");
    try {
      EngineJniProbe.undoRedoStateChanged(other, true, false);
      fail("the host exception was lost");
    } catch (IllegalStateException e) {
      assertEquals("undo true redo false", e.getMessage());
    } finally {
      EngineJniProbe.freeController(other);
    }
    EngineJniProbe.undoRedoStateChanged(controller, false, true);
    assertEquals(List.of("handleUndoRedoStateChanged false true"), recorder.calls);
  }

  @Test
  public void platformCallsAndEngineEventsReachTheHost() {
    recorder.targetFps = 17;
    assertEquals(17, EngineJniProbe.getTargetFps(controller));
    EngineJniProbe.setTargetFps(controller, 30);
    EngineJniProbe.requestImage(controller, "img://a\u00e9");
    EngineJniProbe.sequencePointReached(controller, -5, false);
    EngineJniProbe.flagChanged(controller, 5, true);
    assertEquals("orvane-test", EngineJniProbe.platformId(controller));
    String thread = Thread.currentThread().getName();
    assertEquals(
        List.of(
            "getTargetFPS",
            "setTargetFPS 30",
            "requestImage img://a\u00e9",
            "onSequencePointReached -5 " + thread,
            "onFlagChanged 5 true"),
        recorder.calls);

    byte[] event = new Wire().bytes(1, new Wire().string(1, "pushed").build()).build();
    EngineJniProbe.toolEvent(controller, event);
    assertArrayEquals(event, recorder.arrays.get(0));
  }

  @Test
  public void aCallbackFromAThreadTheVmDoesNotKnowAttachesItForTheCall() {
    EngineJniProbe.sequencePointReached(controller, 8, true);
    assertEquals(1, recorder.calls.size());
    String call = recorder.calls.get(0);
    assertTrue(call, call.startsWith("onSequencePointReached 8 "));
    assertTrue(call, !call.endsWith(" " + Thread.currentThread().getName()));
  }

  @Test
  public void aControllerWithoutHostObjectIsReportedAndCallsNobody() {
    int[] fps = {-1};
    try {
      EngineJniProbe.nullHostController(fps);
      fail("the missing host object was not reported");
    } catch (RuntimeException e) {
      assertEquals("exit", e.getMessage());
    }
    assertEquals(60, fps[0]);
    List<String> logs = EngineJniProbe.logs();
    assertTrue(
        logs.toString(),
        logs.get(0)
            .contains(
                "] expected j_host_controller != nullptr in"
                    + " quillora::orvane::OrvaneHostController::OrvaneHostController(JNIEnv*,"
                    + " jobject, std::string) at orvane_host_controller.cc:"));
    assertEquals(
        1, logs.stream().filter(l -> l.contains("setTargetFPS not called")).count());
  }

  @Test
  public void theControllerKeepsItsHostObjectAliveUntilItIsFreed() throws Exception {
    List<WeakReference<HostControllerImpl>> weak = new ArrayList<>();
    long other = newControllerOnUnreferencedHost(weak);
    collect();
    assertNotNull("released while held", weak.get(0).get());
    EngineJniProbe.freeController(other);
    for (int i = 0; i < 20 && weak.get(0).get() != null; i++) {
      collect();
    }
    assertNull("still held after the controller was freed", weak.get(0).get());
  }

  /** Only the controller's reference keeps the host object once this returns. */
  private static long newControllerOnUnreferencedHost(List<WeakReference<HostControllerImpl>> weak) {
    HostControllerImpl host = new HostControllerImpl(new Recorder());
    weak.add(new WeakReference<>(host));
    return EngineJniProbe.newController(host, "");
  }

  private static void collect() throws InterruptedException {
    System.gc();
    Thread.sleep(10);
  }

  private static byte[] filled(int size) {
    byte[] bytes = new byte[size];
    java.util.Arrays.fill(bytes, (byte) 0x5a);
    return bytes;
  }
}
