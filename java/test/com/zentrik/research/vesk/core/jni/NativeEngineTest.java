package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.util.Base64;
import orvane.graphics.Bitmap;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** The engine natives on a pbuffer made current on this thread, the host a recording one. */
public class NativeEngineTest {
  private static final int SIZE = 100;

  private long context;
  private long engine;
  private RecordingHost recorder;

  @BeforeClass
  public static void load() {
    EngineGlProbe.load();
  }

  @Before
  public void makeEngine() {
    context = EngineGlProbe.makeCurrent(SIZE, SIZE);
    assertNotEquals("EGL failed", 0, context);
    recorder = new RecordingHost();
    engine =
        NativeEngine.nativeInitEngine(
            new HostControllerImpl(recorder), viewport(SIZE, SIZE, 160), "test-platform", 7, 2);
    assertNotEquals(0, engine);
    command(new Wire().bytes(5, rect(0, 0, SIZE, SIZE)).build());
    command(new Wire().bytes(4, rect(0, 0, SIZE, SIZE)).build());
    // Host changes (host data 0) are reported to the host.
    command(
        new Wire()
            .bytes(16, new Wire().bytes(1, new Wire().varint(1, 2).build())
                .bytes(2, new Wire().varint(1, 1).build()).build())
            .build());
  }

  @After
  public void freeEngine() {
    NativeEngine.nativeFreeEngine(engine);
    EngineGlProbe.release(context);
  }

  static byte[] viewport(int width, int height, float ppi) {
    return new Wire().varint(2, width).varint(3, height).float32(4, ppi).build();
  }

  static byte[] rect(float xlow, float ylow, float xhigh, float yhigh) {
    return new Wire().float32(1, xlow).float32(2, xhigh).float32(3, ylow).float32(4, yhigh).build();
  }

  private void command(byte[] bytes) {
    NativeEngine.nativeEngineHandleCommand(engine, bytes);
  }

  private void drawUntilSequencePoint(int id) throws InterruptedException {
    command(new Wire().bytes(15, new Wire().varint(1, id).build()).build());
    for (int i = 0; i < 500; ++i) {
      NativeEngine.nativeEngineDraw(engine);
      if (recorder.sequencePoints.contains(id)) {
        NativeEngine.nativeEngineDraw(engine);
        return;
      }
      Thread.sleep(10);
    }
    fail("sequence point " + id + " never reached");
  }

  private int[] pixel(int x, int y) {
    byte[] pixels = EngineGlProbe.readPixels(context);
    int at = (y * SIZE + x) * 4;
    return new int[] {
      pixels[at] & 0xff, pixels[at + 1] & 0xff, pixels[at + 2] & 0xff, pixels[at + 3] & 0xff
    };
  }

  private static String thrown(Runnable call) {
    try {
      call.run();
    } catch (RuntimeException e) {
      return e.getMessage();
    }
    return null;
  }

  @Test
  public void loadHookAnswersJni16() {
    assertEquals(0x10006, EngineGlProbe.callOnLoad());
  }

  @Test
  public void anAddedStrokeIsDrawnReportedAndUndone() throws Exception {
    byte[] bundle = EngineGlProbe.strokeBundle("ab-1", 20, 20, 60, 60, 0, 0, 1, 1);
    command(new Wire().bytes(9, new Wire().bytes(1, bundle).build()).build());
    drawUntilSequencePoint(1);
    assertArrayEquals(new int[] {0, 0, 255, 255}, pixel(40, 40));
    assertEquals(1, recorder.created.size());
    command(new Wire().bytes(23, new byte[0]).build());
    NativeEngine.nativeEngineDraw(engine);
    assertArrayEquals(new int[] {250, 250, 250, 255}, pixel(40, 40));
  }

  @Test
  public void removeGoesThroughTheDocument() throws Exception {
    byte[] bundle = EngineGlProbe.strokeBundle("ab-2", 20, 20, 60, 60, 1, 0, 0, 1);
    command(new Wire().bytes(9, new Wire().bytes(1, bundle).build()).build());
    drawUntilSequencePoint(1);
    NativeEngine.nativeEngineRemoveElement(engine, "ab-2");
    NativeEngine.nativeEngineDraw(engine);
    assertArrayEquals(new int[] {250, 250, 250, 255}, pixel(40, 40));
    // Undoable: the document did the removal.
    command(new Wire().bytes(23, new byte[0]).build());
    drawUntilSequencePoint(2);
    assertArrayEquals(new int[] {255, 0, 0, 255}, pixel(40, 40));
  }

  @Test
  public void aLargeExportComesBackAtMost4096() {
    command(new Wire().bytes(6, new Wire().varint(1, 5000).build()).build());
    assertEquals(1, recorder.exports.size());
    Bitmap bitmap = recorder.exports.get(0);
    assertTrue(bitmap.width <= 4096 && bitmap.height <= 4096 && bitmap.width > 0);
  }

  @Test
  public void engineStateReportsCameraPageAndSelection() {
    EngineState state = new EngineState();
    NativeEngine.nativeEngineGetEngineState(engine, state);
    assertArrayEquals(new float[] {0, SIZE, 0, SIZE}, state.pageBounds, 0);
    assertArrayEquals(new float[] {0, SIZE, 0, SIZE}, state.cameraPosition, 0.01f);
    assertEquals(false, state.selectionIsLive);
  }

  @Test
  public void parseFailures() {
    byte[] garbage = {(byte) 0xff, (byte) 0xff};
    assertEquals("Failed to parse Command proto", thrown(() -> command(garbage)));
    EngineGlProbe.captureStderr();
    assertEquals(
        "Failed to parse ImageInfo proto",
        thrown(
            () ->
                NativeEngine.nativeEngineAddImageData(
                    engine, garbage, Bitmap.createRgba8888(2, 2))));
    // Nothing reaches the engine: no image is added under an empty uri.
    String log = EngineGlProbe.takeStderr();
    assertTrue(log, !log.contains("Uri:") && !log.contains("has_uri"));
    long[] handle = {-1};
    assertEquals(
        "Failed to parse Viewport proto",
        thrown(
            () ->
                handle[0] =
                    NativeEngine.nativeInitEngine(
                        new HostControllerImpl(recorder), garbage, "p", 1, 1)));
    // The mend: no engine is made for a caller that sees only the exception.
    assertEquals(-1, handle[0]);
  }

  @Test
  public void zeroFreedAndUnknownHandlesRaise() {
    NativeEngine.nativeFreeEngine(0);
    assertEquals("Unknown engine handle 0", thrown(() -> NativeEngine.nativeEngineDraw(0)));
    assertEquals(
        "Unknown engine handle 12345", thrown(() -> NativeEngine.nativeEngineClear(12345)));
    long other =
        NativeEngine.nativeInitEngine(
            new HostControllerImpl(recorder), viewport(10, 10, 160), "p", 1, 1);
    NativeEngine.nativeFreeEngine(other);
    assertEquals(
        "Unknown engine handle " + other, thrown(() -> NativeEngine.nativeFreeEngine(other)));
  }

  @Test
  public void mismatchedTransformCountsChangeNothing() {
    EngineGlProbe.captureStderr();
    NativeEngine.nativeEngineSetPlenkElementTransforms(
        engine, new String[] {"a", "b"}, new String[] {"x", "y", "z"});
    String log = EngineGlProbe.takeStderr();
    assertTrue(log, log.contains("mismatched uuid_count 2 and transform-count 3"));
  }

  @Test
  public void oneBadTransformOfThreeIsSkipped() throws Exception {
    byte[] element = new Wire().bytes(9, new byte[0]).build();
    byte[] identity = new Wire().float32(3, 1).float32(4, 1).build();
    String encodedIdentity = Base64.getEncoder().encodeToString(identity);
    for (String uuid : new String[] {"a1", "a2", "a3"}) {
      NativeEngine.nativeEngineAddPlenkElement(
          engine, uuid, Base64.getEncoder().encodeToString(element), encodedIdentity, null);
    }
    String moved =
        Base64.getEncoder()
            .encodeToString(new Wire().float32(1, 5).float32(3, 1).float32(4, 1).build());
    EngineGlProbe.captureStderr();
    NativeEngine.nativeEngineSetPlenkElementTransforms(
        engine, new String[] {"a1", "a2", "a3"}, new String[] {moved, "not base64!", moved});
    String log = EngineGlProbe.takeStderr();
    assertTrue(log, log.contains("skipping plenk transform with index 1"));
    assertTrue(log, !log.contains("index 0") && !log.contains("index 2"));
  }

  @Test
  public void aCheckFailingDuringDrawSurfacesAsExitAfterTheNative() {
    EngineGlProbe.leaveGlError();
    assertEquals("exit", thrown(() -> NativeEngine.nativeEngineDraw(engine)));
    // The engine goes on.
    NativeEngine.nativeEngineDraw(engine);
  }

  @Test
  public void anAttachedDocumentOutlivesItsHandle() throws Exception {
    long document = NativeDocumentImpl.nativeCreateDocument(new byte[0]);
    NativeEngine.nativeEngineSetDocument(engine, document);
    NativeDocumentImpl.nativeFree(document);
    byte[] bundle = EngineGlProbe.strokeBundle("ab-3", 20, 20, 60, 60, 0, 1, 0, 1);
    command(new Wire().bytes(9, new Wire().bytes(1, bundle).build()).build());
    drawUntilSequencePoint(3);
    assertArrayEquals(new int[] {0, 255, 0, 255}, pixel(40, 40));
  }
}
