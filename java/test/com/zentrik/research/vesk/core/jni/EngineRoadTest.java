package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.orvane.testing.WireReader;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.util.Arrays;
import java.util.List;
import java.util.UUID;
import java.util.function.BooleanSupplier;
import java.util.stream.Collectors;
import orvane.graphics.Bitmap;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * A user's whole road through the engine library as the app drives it: a document, tools, touch
 * input and frames on a pbuffer current on this thread. Every expectation comes from the geometry,
 * colours and transforms the test itself asked for.
 */
public class EngineRoadTest {
  private static final int SIZE = 1000;
  private static final int FRAME_CAP = 600;
  private static final int TOUCH = 2;
  private static final int MOUSE = 1;
  private static final int IN_CONTACT = 1;
  private static final int RIGHT = 4;
  private static final int T_DOWN = 8;
  private static final int T_UP = 16;
  private static final int CANCEL = 128;
  private static final int LINE_TOOL = 1;
  private static final int EDIT = 2;
  private static final int MAGIC_ERASER = 3;
  private static final int ROUND_BRUSH = 3;
  private static final int RED = 0xFF0000FF;
  /** The round tip's size: the stroke's half width. */
  private static final float LINE_SIZE = 10;
  /** Pixels within this distance of a stroke's outline may be blended. */
  static final float EDGE_BAND = 2;
  private static final int[] BACKGROUND = {250, 250, 250, 255};
  private static final int[] RED_PIXEL = {255, 0, 0, 255};

  private final String platform;
  private long context;
  private long engine;
  private long document;
  private RecordingHost host;

  public EngineRoadTest() {
    this("Pirna/NoMSAA");
  }

  /** The road on another platform, which decides whether the screen is multisampled. */
  EngineRoadTest(String platform) {
    this.platform = platform;
  }

  @BeforeClass
  public static void load() {
    EngineGlProbe.load();
  }

  @Before
  public void openDocument() {
    context = EngineGlProbe.makeCurrent(SIZE, SIZE);
    assertNotEquals("EGL failed", 0, context);
    document = NativeDocumentImpl.nativeCreateDocument(new byte[0]);
    assertNotEquals(0, document);
    startEngine();
  }

  /** A new engine on the whole page, showing the current document. */
  private void startEngine() {
    host = new RecordingHost();
    engine =
        NativeEngine.nativeInitEngine(
            new HostControllerImpl(host),
            NativeEngineTest.viewport(SIZE, SIZE, 160),
            platform,
            7,
            1);
    assertNotEquals(0, engine);
    command(new Wire().bytes(5, NativeEngineTest.rect(0, 0, SIZE, SIZE)).build());
    command(new Wire().bytes(4, NativeEngineTest.rect(0, 0, SIZE, SIZE)).build());
    for (int origin : new int[] {1, 2}) {
      command(
          new Wire()
              .bytes(
                  16,
                  new Wire()
                      .bytes(1, new Wire().varint(1, origin).build())
                      .bytes(2, new Wire().varint(1, 1).varint(3, 1).build())
                      .build())
              .build());
    }
    NativeEngine.nativeEngineSetDocument(engine, document);
    pump(() -> true);
    host.events.clear();
  }

  @After
  public void close() {
    NativeEngine.nativeFreeEngine(engine);
    NativeDocumentImpl.nativeFree(document);
    EngineGlProbe.release(context);
  }

  private void undo() {
    command(new Wire().bytes(23, new byte[0]).build());
  }

  private void redo() {
    command(new Wire().bytes(24, new byte[0]).build());
  }

  private void command(byte[] bytes) {
    NativeEngine.nativeEngineHandleCommand(engine, bytes);
  }

  /** Draws frames until the awaited event has come and the engine asks for no more frames. */
  private void pump(BooleanSupplier awaited) {
    for (int frame = 0; frame < FRAME_CAP; ++frame) {
      NativeEngine.nativeEngineDraw(engine);
      if (awaited.getAsBoolean() && host.fps == 0) {
        return;
      }
    }
    fail("no rest within " + FRAME_CAP + " frames; events " + host.events + ", fps " + host.fps);
  }

  private void sequencePoint(int id) {
    command(new Wire().bytes(15, new Wire().varint(1, id).build()).build());
    pump(() -> host.sequencePoints.contains(id));
  }

  private void lineTool(int rgba) {
    byte[] size = new Wire().float32(7, LINE_SIZE).varint(8, 1).build();
    command(
        new Wire()
            .bytes(
                2,
                new Wire()
                    .varint(1, LINE_TOOL)
                    .varint(2, rgba & 0xffffffffL)
                    .bytes(3, size)
                    .varint(5, ROUND_BRUSH)
                    .build())
            .build());
  }

  private void input(int type, int flags, double time, float x, float y) {
    input(1, type, flags, time, x, y);
  }

  private void input(int id, int type, int flags, double time, float x, float y) {
    NativeEngine.nativeEngineDispatchInput(engine, type, id, flags, time, x, y, 1, 0, 0);
  }

  /** A touch stroke of finger `id` across the screen at height y, starting at time t0. */
  private void touchStroke(int id, float y, double t0, float upX, double upTime) {
    input(id, TOUCH, T_DOWN | IN_CONTACT, t0, 100, y);
    for (int i = 1; i < 24; ++i) {
      input(id, TOUCH, IN_CONTACT, t0 + i / 60.0, 100 + 800 * (i / 24f), y);
    }
    input(id, TOUCH, T_UP, upTime, upX, y);
  }

  private float[] cameraPosition() {
    EngineState state = new EngineState();
    NativeEngine.nativeEngineGetEngineState(engine, state);
    return state.cameraPosition;
  }

  /** Down at the start, a move every 1/60 s, then the last sample with the given flags. */
  private void stroke(int type, int extra, float x0, float y0, float x1, float y1, int lastFlags) {
    final int steps = 48;
    input(type, T_DOWN | IN_CONTACT | extra, 0, x0, y0);
    for (int i = 1; i < steps; ++i) {
      float f = i / (float) steps;
      input(type, IN_CONTACT | extra, i / 60.0, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
    }
    input(type, lastFlags | extra, steps / 60.0, x1, y1);
  }

  /** The events in any order, the awaited sequence point last. */
  private void assertEvents(String... expected) {
    List<String> want = new java.util.ArrayList<>(Arrays.asList(expected));
    List<String> got = new java.util.ArrayList<>(host.events);
    assertEquals(host.events.toString(), want.get(want.size() - 1), got.get(got.size() - 1));
    java.util.Collections.sort(want);
    java.util.Collections.sort(got);
    assertEquals(host.events.toString(), want, got);
  }

  private void redStroke() {
    lineTool(RED);
    stroke(TOUCH, 0, 100, 500, 900, 500, T_UP);
    sequencePoint(42);
  }

  private int[] screenPixel(byte[] pixels, int x, int y) {
    // The pbuffer reads back bottom row first.
    int at = ((SIZE - 1 - y) * SIZE + x) * 4;
    return rgba(pixels, at);
  }

  private static int[] rgba(byte[] pixels, int at) {
    return new int[] {
      pixels[at] & 0xff, pixels[at + 1] & 0xff, pixels[at + 2] & 0xff, pixels[at + 3] & 0xff
    };
  }

  /** Top row first, as the page's image holds it. */
  interface Pixels {
    int[] at(int x, int y);
  }

  /**
   * Checks every 25th pixel against the horizontal stroke from (100, 500) to (900, 500): the
   * colour inside its half width less the edge band, the background beyond it plus the band.
   */
  private static void assertStrokeDrawn(Pixels pixels, int[] colour, int dx, int dy) {
    for (int y = 0; y < SIZE; y += 5) {
      for (int x = 0; x < SIZE; x += 25) {
        float d = outside(x - dx, y - dy);
        if (d < -EDGE_BAND) {
          assertArrayEquals("(" + x + ", " + y + ")", colour, pixels.at(x, y));
        } else if (d > EDGE_BAND) {
          assertArrayEquals("(" + x + ", " + y + ")", BACKGROUND, pixels.at(x, y));
        }
      }
    }
  }

  /** How far the pixel's centre lies outside the outline of the red stroke (inside: negative). */
  static float outside(int x, int y) {
    float px = x + 0.5f;
    float py = y + 0.5f;
    float nearestX = Math.max(100, Math.min(900, px));
    return (float) Math.hypot(px - nearestX, py - 500) - LINE_SIZE;
  }

  /**
   * The pixels of the screen that are neither red nor background, each {x, y, r, g, b, a}, after
   * checking that each is a blend of the two.
   */
  List<int[]> blendedPixels() {
    byte[] pixels = EngineGlProbe.readPixels(context);
    List<int[]> out = new java.util.ArrayList<>();
    for (int y = 0; y < SIZE; ++y) {
      for (int x = 0; x < SIZE; ++x) {
        int[] p = screenPixel(pixels, x, y);
        if (Arrays.equals(p, RED_PIXEL) || Arrays.equals(p, BACKGROUND)) {
          continue;
        }
        for (int c = 0; c < 4; ++c) {
          int lo = Math.min(RED_PIXEL[c], BACKGROUND[c]);
          int hi = Math.max(RED_PIXEL[c], BACKGROUND[c]);
          assertTrue("(" + x + ", " + y + ") " + Arrays.toString(p), p[c] >= lo && p[c] <= hi);
        }
        out.add(new int[] {x, y, p[0], p[1], p[2], p[3]});
      }
    }
    return out;
  }

  private void assertScreen(int[] colour) {
    byte[] pixels = EngineGlProbe.readPixels(context);
    assertStrokeDrawn((x, y) -> screenPixel(pixels, x, y), colour, 0, 0);
  }

  private void assertScreenBlank() {
    byte[] pixels = EngineGlProbe.readPixels(context);
    for (int y = 0; y < SIZE; y += 10) {
      for (int x = 0; x < SIZE; x += 10) {
        assertArrayEquals("(" + x + ", " + y + ")", BACKGROUND, screenPixel(pixels, x, y));
      }
    }
  }

  /** The fingerprint of elements in z-order, each a uuid and its stored transform. */
  static long fingerprint(List<String> uuids, List<WireReader> transforms) throws Exception {
    MessageDigest md5 = MessageDigest.getInstance("MD5");
    for (int i = 0; i < uuids.size(); ++i) {
      md5.update(uuids.get(i).getBytes(StandardCharsets.UTF_8));
      for (float v : matrix(transforms.get(i))) {
        int q = thousandths(v);
        md5.update(new byte[] {(byte) q, (byte) (q >> 8), (byte) (q >> 16), (byte) (q >> 24)});
      }
    }
    byte[] d = md5.digest();
    long hi = 0;
    long lo = 0;
    for (int i = 0; i < 8; ++i) {
      hi = (hi << 8) | (d[i] & 0xff);
      lo = (lo << 8) | (d[i + 8] & 0xff);
    }
    return hi ^ lo;
  }

  private static int thousandths(float v) {
    float p = v * 1000.0f;
    if (Float.isNaN(p)) {
      return 0;
    }
    double r = p >= 0 ? Math.floor(p + 0.5) : -Math.floor(-p + 0.5);
    return (int) Math.max(Integer.MIN_VALUE, Math.min(Integer.MAX_VALUE, r));
  }

  /** Column order: scale and rotation, then the translation. */
  private static float[] matrix(WireReader t) {
    float tx = t.float32(1, 0);
    float ty = t.float32(2, 0);
    float sx = t.float32(3, 1);
    float sy = t.float32(4, 1);
    float rotation = t.float32(5, 0);
    float c = (float) Math.cos(rotation);
    float s = (float) Math.sin(rotation);
    return new float[] {c * sx, s * sx, 0, 0, -s * sy, c * sy, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
  }

  @Test
  public void fingerprintMatchesItsWorkedValues() throws Exception {
    assertEquals(0x3d9d854163f8f07aL, fingerprint(List.of(), List.of()));
    assertEquals(
        0x5a2d111eca68c6ecL,
        fingerprint(List.of("abc"), List.of(new WireReader(new byte[0]))));
  }

  @Test
  public void strokeRoundTrip() throws Exception {
    redStroke();
    assertEvents("created", "undoRedo true false", "sequence 42");

    WireReader bundle = new WireReader(host.created.get(0));
    String uuid = bundle.string(1);
    assertEquals(uuid, UUID.fromString(uuid).toString());
    assertEquals(1, new WireReader(host.createdSource.get(0)).varint(1, 0));
    WireReader stroke = bundle.message(2).message(6);
    assertEquals(2, stroke.varint(1, 0));
    assertEquals(RED & 0xffffffffL, stroke.varint(4, 0));
    List<byte[]> lods = stroke.messages(3);
    assertEquals(1, lods.size());
    WireReader lod = new WireReader(lods.get(0));
    assertEquals(1f, lod.float32(1, 0), 0);
    byte[] blob = lod.messages(2).get(0);
    assertArrayEquals(
        "OCTM".getBytes(StandardCharsets.US_ASCII), Arrays.copyOf(blob, 4));
    int points = stroke.varints(5, true).size();
    assertTrue(points > 1);
    assertEquals(points, stroke.varints(6, true).size());
    assertEquals(points, stroke.varints(7, false).size());
    // The collaboration layer's text form carries the same element and transform.
    WireReader plenk = new WireReader(host.createdPlenk.get(0));
    java.util.Base64.Decoder base64 = java.util.Base64.getDecoder();
    assertEquals(uuid, plenk.string(1));
    assertArrayEquals(bundle.message(2).build(), base64.decode(plenk.string(2)));
    assertArrayEquals(bundle.message(3).build(), base64.decode(plenk.string(3)));

    assertScreen(RED_PIXEL);
    byte[] pixels = EngineGlProbe.readPixels(context);
    assertArrayEquals(RED_PIXEL, screenPixel(pixels, 500, 500));
    assertArrayEquals(BACKGROUND, screenPixel(pixels, 250, 250));

    byte[] snapshot = NativeDocumentImpl.nativeGetSnapshot(document);
    WireReader s = new WireReader(snapshot);
    List<byte[]> alive = s.messages(2);
    assertEquals(1, alive.size());
    assertEquals(uuid, new WireReader(alive.get(0)).string(1));
    List<byte[]> undo = s.messages(4);
    assertEquals(1, undo.size());
    WireReader add = new WireReader(undo.get(0)).message(1);
    assertEquals(uuid, add.string(1));
    assertEquals("", add.string(2));
    assertEquals(List.of(1L), s.varints(6, false));
    long expected = fingerprint(List.of(uuid), List.of(bundle.message(3)));
    assertEquals(expected, s.varint(7, 0));
    assertEquals(expected, NativeStaticHelpers.nativeCalculateFingerprint(snapshot));

    command(new Wire().bytes(6, new Wire().varint(1, SIZE).build()).build());
    assertEquals(List.of(expected), host.exportFingerprints);
  }

  @Test
  public void withoutMultisamplingNoPixelIsBlended() {
    redStroke();
    assertEquals(0, blendedPixels().size());
  }

  @Test
  public void exportHoldsTheScreenTopRowFirst() throws Exception {
    redStroke();
    host.events.clear();
    command(new Wire().bytes(6, new Wire().varint(1, SIZE).build()).build());
    assertEquals(List.of("export"), host.events);
    Bitmap bitmap = host.exports.get(0);
    assertEquals(SIZE, bitmap.width);
    assertEquals(SIZE, bitmap.height);
    assertStrokeDrawn(
        (x, y) -> {
          int at = y * bitmap.stride + x * 4;
          return new int[] {
            bitmap.pixels.get(at) & 0xff,
            bitmap.pixels.get(at + 1) & 0xff,
            bitmap.pixels.get(at + 2) & 0xff,
            bitmap.pixels.get(at + 3) & 0xff
          };
        },
        RED_PIXEL,
        0,
        0);

    command(new Wire().bytes(6, new Wire().varint(1, 5000).build()).build());
    Bitmap large = host.exports.get(1);
    assertTrue(large.width + "x" + large.height, large.width <= 4096 && large.height <= 4096);
    assertTrue(large.width > 0 && large.height > 0);
  }

  private void export(int maxPx) {
    command(new Wire().bytes(6, new Wire().varint(1, maxPx).build()).build());
  }

  private void setTransform(String uuid, byte[] transform) {
    command(new Wire().bytes(8, new Wire().string(1, uuid).bytes(2, transform).build()).build());
  }

  private static int countPixels(Bitmap bitmap, int[] colour) {
    byte[] pixels = pixelsOf(bitmap);
    int count = 0;
    for (int at = 0; at < pixels.length; at += 4) {
      count += Arrays.equals(colour, rgba(pixels, at)) ? 1 : 0;
    }
    return count;
  }

  private static byte[] pixelsOf(Bitmap bitmap) {
    byte[] pixels = new byte[bitmap.height * bitmap.stride];
    bitmap.pixels.get(0, pixels);
    return pixels;
  }

  /**
   * A drawing without a page, one of whose two strokes a transform command moved to 1e30, cannot
   * be exported: the host receives no bitmap and the drawing's fingerprint, the refusal is logged
   * once, and nothing throws. Moved back, the drawing exports as it did before.
   */
  @Test
  public void aRefusedExportReachesTheHostAsNoBitmapAndTheFingerprint() throws Exception {
    command(new Wire().bytes(5, NativeEngineTest.rect(0, 0, 0, 0)).build());
    redStroke();
    stroke(TOUCH, 0, 100, 300, 900, 300, T_UP);
    sequencePoint(94);
    EngineState state = new EngineState();
    NativeEngine.nativeEngineGetEngineState(engine, state);
    assertArrayEquals(new float[4], state.pageBounds, 0);
    WireReader bundle = new WireReader(host.created.get(1));
    String uuid = bundle.string(1);
    byte[] placed = bundle.message(3).build();
    export(64);
    Bitmap before = host.exports.get(0);
    assertNotNull(before);
    assertTrue(countPixels(before, RED_PIXEL) > 0);
    long placedFingerprint = host.exportFingerprints.get(0);

    setTransform(uuid, new Wire().float32(1, 1e30f).float32(2, 1e30f).build());
    sequencePoint(95);
    long farFingerprint =
        NativeStaticHelpers.nativeCalculateFingerprint(
            NativeDocumentImpl.nativeGetSnapshot(document));
    assertNotEquals(placedFingerprint, farFingerprint);
    host.events.clear();
    EngineGlProbe.captureStderr();
    export(64);
    String log = EngineGlProbe.takeStderr();
    assertEquals(List.of("export"), host.events);
    assertNull(host.exports.get(1));
    // Each log entry reaches stderr twice: through the platform log and the engine's echo.
    List<String> entries =
        Arrays.stream(log.split("\n"))
            .filter(line -> line.contains("/Kavri: "))
            .collect(Collectors.toList());
    assertEquals(log, 1, entries.size());
    assertTrue(log, entries.get(0).startsWith("E/Kavri: [engine/rendering/export/image_exporter"));
    assertTrue(log, entries.get(0).contains("] Cannot export an image of bounds "));
    assertEquals(farFingerprint, (long) host.exportFingerprints.get(1));

    setTransform(uuid, placed);
    sequencePoint(96);
    export(64);
    Bitmap after = host.exports.get(2);
    assertEquals(before.width, after.width);
    assertEquals(before.height, after.height);
    assertArrayEquals(pixelsOf(before), pixelsOf(after));
    assertEquals(placedFingerprint, (long) host.exportFingerprints.get(2));
  }

  @Test
  public void undoAndRedo() throws Exception {
    redStroke();
    byte[] before = NativeDocumentImpl.nativeGetSnapshot(document);
    String uuid = new WireReader(host.created.get(0)).string(1);
    host.events.clear();

    undo();
    sequencePoint(43);
    assertEvents("removed", "undoRedo false true", "sequence 43");
    assertEquals(List.of(uuid), new WireReader(host.removed.get(0)).strings(1));
    assertScreenBlank();
    WireReader undone = new WireReader(NativeDocumentImpl.nativeGetSnapshot(document));
    assertEquals(0, undone.messages(2).size());
    assertEquals(1, undone.messages(3).size());
    assertEquals(uuid, new WireReader(undone.messages(3).get(0)).string(1));

    host.events.clear();
    redo();
    sequencePoint(44);
    assertEvents("created", "undoRedo true false", "sequence 44");
    assertScreen(RED_PIXEL);
    assertArrayEquals(before, NativeDocumentImpl.nativeGetSnapshot(document));
  }

  @Test
  public void discardedInputLeavesNoTrace() {
    lineTool(RED);
    // A right-button drag would otherwise pan the view, which is not a stroke.
    command(new Wire().bytes(7, new Wire().varint(1, 2).varint(2, 0).build()).build());
    pump(() -> true);
    host.events.clear();
    byte[] before = NativeDocumentImpl.nativeGetSnapshot(document);
    stroke(MOUSE, RIGHT, 100, 500, 900, 500, T_UP);
    sequencePoint(50);
    stroke(TOUCH, 0, 100, 300, 900, 300, T_UP | CANCEL);
    sequencePoint(51);
    assertEquals(List.of("sequence 50", "sequence 51"), host.events);
    assertArrayEquals(before, NativeDocumentImpl.nativeGetSnapshot(document));
    assertScreenBlank();
  }

  @Test
  public void aStrokeEntirelyOffThePageLeavesNoTrace() {
    // The page is the document's: its bounds are set once the document is shown. The page ends
    // 200 above the bottom of the view.
    command(new Wire().bytes(5, NativeEngineTest.rect(0, 200, SIZE, SIZE)).build());
    command(new Wire().bytes(4, NativeEngineTest.rect(0, 0, SIZE, SIZE)).build());
    lineTool(RED);
    sequencePoint(52);
    host.events.clear();
    byte[] before = NativeDocumentImpl.nativeGetSnapshot(document);
    byte[] screen = EngineGlProbe.readPixels(context);
    assertArrayEquals(BACKGROUND, screenPixel(screen, 500, 700));
    assertNotEquals(BACKGROUND[0], screenPixel(screen, 500, 900)[0]);

    stroke(TOUCH, 0, 100, 900, 900, 900, T_UP);
    sequencePoint(53);
    assertEquals(List.of("sequence 53"), host.events);
    assertArrayEquals(before, NativeDocumentImpl.nativeGetSnapshot(document));
    assertArrayEquals(screen, EngineGlProbe.readPixels(context));

    // Reaching over the page's edge by its half width, a stroke stays.
    host.events.clear();
    stroke(TOUCH, 0, 100, 800 + LINE_SIZE / 2, 900, 800 + LINE_SIZE / 2, T_UP);
    sequencePoint(54);
    assertEvents("created", "undoRedo true false", "sequence 54");
  }

  @Test
  public void aFreedDocumentHandleRaises() {
    long other = NativeDocumentImpl.nativeCreateDocument(new byte[0]);
    NativeDocumentImpl.nativeFree(other);
    try {
      NativeDocumentImpl.nativeGetSnapshot(other);
      fail("no exception");
    } catch (RuntimeException e) {
      assertTrue(e.getMessage(), e.getMessage().contains(Long.toString(other)));
    }
  }

  @Test
  public void aReloadedSnapshotDrawsAndUndoesAsBefore() {
    redStroke();
    byte[] saved = NativeDocumentImpl.nativeGetSnapshot(document);
    NativeEngine.nativeFreeEngine(engine);
    NativeDocumentImpl.nativeFree(document);

    document = NativeDocumentImpl.nativeCreateInMemoryDocument(saved);
    assertNotEquals(0, document);
    startEngine();
    sequencePoint(60);
    assertScreen(RED_PIXEL);
    assertArrayEquals(saved, NativeDocumentImpl.nativeGetSnapshot(document));

    undo();
    sequencePoint(61);
    assertScreenBlank();
    redo();
    sequencePoint(62);
    assertScreen(RED_PIXEL);
    assertArrayEquals(saved, NativeDocumentImpl.nativeGetSnapshot(document));
  }

  /** A red stroke element of one level whose mesh blob is the given bytes. */
  private static byte[] strokeElement(byte[] blob) {
    byte[] stroke =
        new Wire()
            .varint(1, 2)
            .bytes(3, new Wire().float32(1, 1).bytes(2, blob).build())
            .varint(4, RED & 0xffffffffL)
            .build();
    return new Wire().bytes(6, stroke).build();
  }

  /** A mesh blob header: magic, version 5, method, counts, no maps, no flags, no comment. */
  private static byte[] blobHeader(int vertices, int triangles) {
    java.nio.ByteBuffer b =
        java.nio.ByteBuffer.allocate(36).order(java.nio.ByteOrder.LITTLE_ENDIAN);
    b.put("OCTM".getBytes(StandardCharsets.US_ASCII)).putInt(5);
    b.put("MG2".getBytes(StandardCharsets.US_ASCII)).put((byte) 0);
    b.putInt(vertices).putInt(triangles).putInt(0).putInt(0).putInt(0).putInt(0);
    return b.array();
  }

  @Test
  public void aCollaborationElementWhoseBlobWillNotDecodeAddsNothing() {
    final String uuid = "00000000-0000-4000-8000-000000000001";
    final byte[] transform = new Wire().float32(3, 1).float32(4, 1).build();
    final java.util.Base64.Encoder base64 = java.util.Base64.getEncoder();
    // The stroke reader takes at most 28000 vertices.
    byte[][] blobs = {Arrays.copyOf(blobHeader(3, 1), 10), blobHeader(28001, 1)};
    int point = 70;
    for (byte[] blob : blobs) {
      for (boolean asText : new boolean[] {true, false}) {
        String name = (asText ? "collaboration text, " : "add command, ") + blob.length + " bytes";
        byte[] element = strokeElement(blob);
        byte[] before = NativeDocumentImpl.nativeGetSnapshot(document);
        host.events.clear();
        EngineGlProbe.captureStderr();
        if (asText) {
          NativeEngine.nativeEngineAddPlenkElement(
              engine,
              uuid,
              base64.encodeToString(element),
              base64.encodeToString(transform),
              null);
        } else {
          byte[] bundle =
              new Wire().string(1, uuid).bytes(2, element).bytes(3, transform).build();
          command(new Wire().bytes(9, new Wire().bytes(1, bundle).build()).build());
        }
        sequencePoint(++point);
        String log = EngineGlProbe.takeStderr();
        assertTrue(name + ": " + log, log.contains("Failed to create processed line from stroke"));
        assertEquals(name, List.of("sequence " + point), host.events);
        assertEquals(name, 0, NativeDocumentImpl.nativeGetElementCount(document));
        assertArrayEquals(name, before, NativeDocumentImpl.nativeGetSnapshot(document));
        assertScreenBlank();
      }
    }
  }

  @Test
  public void anUndoStateHandlerThatThrowsReachesTheCallerAndTheRoadGoesOn() {
    IllegalStateException refused = new IllegalStateException("host refuses");
    host.undoRedoThrows = refused;
    lineTool(RED);
    stroke(TOUCH, 0, 100, 500, 900, 500, T_UP);
    command(new Wire().bytes(15, new Wire().varint(1, 75).build()).build());
    List<RuntimeException> thrown = new java.util.ArrayList<>();
    for (int frame = 0; frame < FRAME_CAP && !host.sequencePoints.contains(75); ++frame) {
      try {
        NativeEngine.nativeEngineDraw(engine);
      } catch (RuntimeException e) {
        thrown.add(e);
      }
    }
    assertEquals(1, thrown.size());
    assertTrue(thrown.get(0) == refused);
    // The callbacks after the throwing one in the same native still came.
    assertEvents("created", "undoRedo true false", "sequence 75");

    host.undoRedoThrows = null;
    host.events.clear();
    undo();
    sequencePoint(76);
    assertEvents("removed", "undoRedo false true", "sequence 76");
    assertScreenBlank();
  }

  @Test
  public void aNanSampleIsDropped() {
    lineTool(RED);
    input(TOUCH, T_DOWN | IN_CONTACT, 0, 100, 500);
    for (int i = 1; i < 48; ++i) {
      float x = i == 24 ? Float.NaN : 100 + 800 * (i / 48f);
      input(TOUCH, IN_CONTACT, i / 60.0, x, 500);
    }
    input(TOUCH, T_UP, 48 / 60.0, 900, 500);
    sequencePoint(71);
    assertEvents("created", "undoRedo true false", "sequence 71");
    assertScreen(RED_PIXEL);
  }

  /**
   * An up whose position or time is not finite still ends its finger's stroke: the next stroke of
   * another finger becomes an element, the engine comes to rest, and the same finger's next stroke
   * is a line of its own. No call throws.
   */
  @Test
  public void aNonFiniteUpEndsItsStroke() {
    lineTool(RED);
    float[] upX = {Float.NaN, Float.POSITIVE_INFINITY, 900};
    double[] upTime = {1.4, 1.4, Double.NaN};
    for (int c = 0; c < upX.length; ++c) {
      host.events.clear();
      double t = 10.0 * c;
      touchStroke(1, 300, t, upX[c], t + upTime[c]);
      touchStroke(2, 500, t + 2, 900, t + 2.4);
      touchStroke(1, 700, t + 4, 900, t + 4.4);
      sequencePoint(100 + c);
      assertEquals(
          "case " + c + ": " + host.events,
          3,
          host.events.stream().filter(e -> e.equals("created")).count());
    }
  }

  /**
   * Two fingers down at one point, the second pinched out to a far point, both lifted: the view
   * stays where it was, no call throws, and a stroke afterwards draws.
   */
  @Test
  public void aPinchToAFarPointKeepsTheView() {
    lineTool(RED);
    float[] before = cameraPosition();
    float[] far = {1e12f, 1e30f};
    for (int c = 0; c < far.length; ++c) {
      double t = 10.0 * c;
      input(1, TOUCH, T_DOWN | IN_CONTACT, t, 500, 500);
      input(2, TOUCH, T_DOWN | IN_CONTACT, t + 0.01, 500, 500);
      input(2, TOUCH, IN_CONTACT, t + 0.03, far[c], 500);
      assertArrayEquals(before, cameraPosition(), 0);
      input(2, TOUCH, T_UP, t + 0.05, far[c], 500);
      input(1, TOUCH, T_UP, t + 0.06, 500, 500);
      sequencePoint(110 + c);
      assertArrayEquals(before, cameraPosition(), 0);
      host.events.clear();
      touchStroke(3, 300, t + 2, 900, t + 2.4);
      sequencePoint(120 + c);
      assertEquals(
          "case " + c + ": " + host.events,
          1,
          host.events.stream().filter(e -> e.equals("created")).count());
      assertArrayEquals(before, cameraPosition(), 0);
    }
  }

  @Test
  public void aMagicEraserTapRemovesTheTopOfTwoCrossingStrokes() throws Exception {
    redStroke();
    lineTool(0x0000FFFF);
    stroke(TOUCH, 0, 500, 100, 500, 900, T_UP);
    sequencePoint(80);
    String survivor = new WireReader(host.created.get(0)).string(1);
    String top = new WireReader(host.created.get(1)).string(1);
    byte[] survivorTransform = new WireReader(host.created.get(0)).message(3).build();
    host.events.clear();

    command(new Wire().bytes(2, new Wire().varint(1, MAGIC_ERASER).build()).build());
    input(TOUCH, T_DOWN | IN_CONTACT, 10, 500, 500);
    input(TOUCH, T_UP, 10.05, 500, 500);
    sequencePoint(81);
    assertEvents("removed", "sequence 81");
    assertEquals(List.of(top), new WireReader(host.removed.get(0)).strings(1));
    assertEquals(1, new WireReader(host.removedSource.get(0)).varint(1, 0));
    assertScreen(RED_PIXEL);
    WireReader s = new WireReader(NativeDocumentImpl.nativeGetSnapshot(document));
    assertEquals(1, s.messages(2).size());
    assertEquals(survivor, new WireReader(s.messages(2).get(0)).string(1));
    assertEquals(top, new WireReader(s.messages(3).get(0)).string(1));
    assertEquals(
        fingerprint(List.of(survivor), List.of(new WireReader(survivorTransform))),
        s.varint(7, 0));

    undo();
    sequencePoint(82);
    WireReader revived = new WireReader(NativeDocumentImpl.nativeGetSnapshot(document));
    assertEquals(2, revived.messages(2).size());
    assertEquals(top, new WireReader(revived.messages(2).get(1)).string(1));
    byte[] pixels = EngineGlProbe.readPixels(context);
    assertArrayEquals(new int[] {0, 0, 255, 255}, screenPixel(pixels, 500, 300));
    assertArrayEquals(new int[] {0, 0, 255, 255}, screenPixel(pixels, 500, 500));
  }

  @Test
  public void theEditToolDragsAStrokeByExactlyTheDrag() {
    redStroke();
    host.events.clear();
    command(new Wire().bytes(2, new Wire().varint(1, EDIT).build()).build());
    final int dx = 100;
    final int dy = 60;
    // A tap selects the stroke; a drag from inside the selection moves it.
    input(TOUCH, T_DOWN | IN_CONTACT, 9, 500, 500);
    input(TOUCH, T_UP, 9.05, 500, 500);
    sequencePoint(89);
    host.events.clear();
    input(TOUCH, T_DOWN | IN_CONTACT, 10, 500, 500);
    for (int i = 1; i <= 30; ++i) {
      input(TOUCH, IN_CONTACT, 10 + i / 60.0, 500 + dx * i / 30f, 500 + dy * i / 30f);
    }
    input(TOUCH, T_UP, 10 + 31 / 60.0, 500 + dx, 500 + dy);
    sequencePoint(90);
    assertEvents("mutated", "sequence 90");
    assertEquals(1, new WireReader(host.mutatedSource.get(0)).varint(1, 0));
    WireReader transform = new WireReader(host.mutated.get(0)).message(2);
    String uuid = new WireReader(host.created.get(0)).string(1);
    assertEquals(List.of(uuid), new WireReader(host.mutated.get(0)).strings(1));
    WireReader t0 = new WireReader(host.created.get(0)).message(3);
    // The page's y grows upwards, the screen's downwards.
    assertEquals(t0.float32(1, 0) + dx, transform.float32(1, 0), 1e-3);
    assertEquals(t0.float32(2, 0) - dy, transform.float32(2, 0), 1e-3);
    for (int field = 3; field <= 5; ++field) {
      float absent = field == 5 ? 0 : 1;
      assertEquals(t0.float32(field, absent), transform.float32(field, absent), 1e-6);
    }
    // The selection's overlay is not the stroke; ending the selection writes nothing more.
    host.events.clear();
    command(new Wire().bytes(18, new byte[0]).build());
    sequencePoint(92);
    assertEquals(List.of("sequence 92"), host.events);
    byte[] pixels = EngineGlProbe.readPixels(context);
    assertStrokeDrawn((x, y) -> screenPixel(pixels, x, y), RED_PIXEL, dx, dy);
    WireReader s = new WireReader(NativeDocumentImpl.nativeGetSnapshot(document));
    List<byte[]> undo = s.messages(4);
    WireReader stored = new WireReader(undo.get(undo.size() - 1)).message(5);
    assertEquals(List.of(uuid), stored.strings(1));
    assertArrayEquals(t0.build(), stored.message(2).build());
    assertArrayEquals(transform.build(), stored.message(3).build());

    host.events.clear();
    undo();
    sequencePoint(93);
    assertEvents("mutated", "undoRedo true true", "sequence 93");
    WireReader back = new WireReader(host.mutated.get(1));
    assertEquals(List.of(uuid), back.strings(1));
    assertArrayEquals(t0.build(), back.message(2).build());
    assertEquals(2, new WireReader(host.mutatedSource.get(1)).varint(1, 0));
    assertScreen(RED_PIXEL);
  }
}
