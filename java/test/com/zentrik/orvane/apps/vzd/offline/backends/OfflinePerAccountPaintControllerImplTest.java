package com.zentrik.orvane.apps.vzd.offline.backends;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** The tile store driven through its JNI class, as the app drives it. */
public class OfflinePerAccountPaintControllerImplTest {
  /** Wire-format bytes of the few messages the tests send. */
  static final class Proto {
    private final ByteArrayOutputStream out = new ByteArrayOutputStream();

    static byte[] varint(long v) {
      ByteArrayOutputStream b = new ByteArrayOutputStream();
      while ((v & ~0x7fL) != 0) {
        b.write((int) ((v & 0x7f) | 0x80));
        v >>>= 7;
      }
      b.write((int) v);
      return b.toByteArray();
    }

    Proto number(int field, long value) {
      out.writeBytes(varint((long) field << 3));
      out.writeBytes(varint(value));
      return this;
    }

    Proto bytes(int field, byte[] value) {
      out.writeBytes(varint(((long) field << 3) | 2));
      out.writeBytes(varint(value.length));
      out.writeBytes(value);
      return this;
    }

    Proto fixed32(int field, int value) {
      out.writeBytes(varint(((long) field << 3) | 5));
      for (int i = 0; i < 4; ++i) {
        out.write((value >>> (8 * i)) & 0xff);
      }
      return this;
    }

    Proto real(int field, double value) {
      out.writeBytes(varint(((long) field << 3) | 1));
      long bits = Double.doubleToLongBits(value);
      for (int i = 0; i < 8; ++i) {
        out.write((int) (bits >>> (8 * i)) & 0xff);
      }
      return this;
    }

    Proto text(int field, String value) {
      return bytes(field, value.getBytes(StandardCharsets.UTF_8));
    }

    byte[] build() {
      return out.toByteArray();
    }
  }

  static byte[] tile(int zoom, int x, int y) {
    return new Proto().number(1, zoom).number(2, x).number(3, y).build();
  }

  static byte[] frustumId() {
    // Root (4, 0, 0), zoom levels 4 and 5.
    return new Proto().bytes(1, tile(4, 0, 0)).number(2, 4).number(2, 5).build();
  }

  static byte[] record(byte[] bytes) {
    ByteArrayOutputStream b = new ByteArrayOutputStream();
    b.writeBytes(Proto.varint(bytes.length));
    b.writeBytes(bytes);
    return b.toByteArray();
  }

  static byte[] concat(byte[]... parts) {
    ByteArrayOutputStream b = new ByteArrayOutputStream();
    for (byte[] p : parts) {
      b.writeBytes(p);
    }
    return b.toByteArray();
  }

  static byte[] utf8(String s) {
    return s.getBytes(StandardCharsets.UTF_8);
  }

  private Path root;
  private Path downloads;
  private int files;
  private final List<OfflinePerAccountPaintControllerImpl> opened = new ArrayList<>();

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(OfflinePerAccountPaintControllerImpl.nativeInitClass());
  }

  @Before
  public void makeDirectories() throws IOException {
    root = Files.createTempDirectory("paint");
    Files.createDirectories(root.resolve("a"));
    Files.createDirectories(root.resolve("b"));
    downloads = Files.createTempDirectory("downloads");
  }

  @After
  public void cleanUp() throws IOException {
    NativeHelper.setCallbacks(null);
    for (OfflinePerAccountPaintControllerImpl c : opened) {
      c.destroy();
    }
    for (Path dir : new Path[] {root, downloads}) {
      try (Stream<Path> walk = Files.walk(dir)) {
        walk.sorted((p, q) -> q.compareTo(p)).forEach(p -> p.toFile().delete());
      }
    }
  }

  private OfflinePerAccountPaintControllerImpl open() {
    OfflinePerAccountPaintControllerImpl c =
        new OfflinePerAccountPaintControllerImpl(
            root.resolve("a").toString(), root.resolve("b").toString());
    assertTrue(c.isInitialized());
    opened.add(c);
    return c;
  }

  /** Writes a downloaded resource file and imports it. */
  private void process(
      OfflinePerAccountPaintControllerImpl c, String key, byte[] paintHeader, byte[] payload)
      throws IOException, NoSuchAlgorithmException {
    byte[] header = new Proto().bytes(4, paintHeader).build();
    byte[] file = concat(record(header), payload);
    Proto verification = new Proto().number(1, 64);
    for (int at = 0; at < file.length; at += 64) {
      verification.bytes(
          2,
          MessageDigest.getInstance("SHA-256")
              .digest(Arrays.copyOfRange(file, at, Math.min(file.length, at + 64))));
    }
    Path path = downloads.resolve("d" + files++);
    Files.write(path, file);
    c.processResourceFile(utf8(key), path.toString(), new byte[0], verification.build());
  }

  /** A region of one frustum, the frustum (tile (5, 1, 1) holds "tile") and an archive. */
  private void importAll(OfflinePerAccountPaintControllerImpl c) throws Exception {
    byte[] group = new Proto().bytes(1, frustumId()).number(2, 1).number(3, 1).build();
    byte[] region = new Proto().text(1, "r").bytes(3, group).build();
    process(c, "region-key", new Proto().number(3, 5).build(), region);
    byte[] frustumHeader = new Proto().bytes(1, frustumId()).number(2, 4).build();
    byte[] root = new Proto().bytes(4, new byte[0]).build();
    // Zoom 5 in Hilbert order: (0,0) (1,0) (1,1) (0,1).
    byte[] zoom5 =
        new Proto()
            .bytes(4, utf8("a"))
            .bytes(4, utf8("b"))
            .bytes(4, utf8("tile"))
            .bytes(4, new byte[0])
            .number(5, 1)
            .build();
    byte[] download = concat(record(frustumHeader), record(root), record(zoom5));
    process(
        c, "frustum-key", new Proto().number(3, 1).bytes(4, frustumId()).build(), download);
    byte[] entry = new Proto().text(1, "colors").number(2, 0).number(3, 3).build();
    byte[] archive = new Proto().text(2, "style").number(3, 1).bytes(4, entry).build();
    process(c, "archive-key", new Proto().number(3, 6).bytes(5, archive).build(), utf8("red"));
  }

  private static byte[] request(int zoom, int x, int y) {
    return new Proto().bytes(1, tile(zoom, x, y)).build();
  }

  @Test
  public void importedRegionServesTilesAndResources() throws Exception {
    OfflinePerAccountPaintControllerImpl c = open();
    importAll(c);
    assertNull(c.fetchTile(request(5, 1, 1)));  // the region is not complete yet
    long bytes =
        c.onRegionProcessed(
            utf8("r"), new byte[][] {utf8("region-key"), utf8("frustum-key"), utf8("archive-key")});
    assertTrue(bytes > 3);
    assertArrayEquals(utf8("tile"), c.fetchTile(request(5, 1, 1)));
    assertArrayEquals(utf8("a"), c.fetchTile(request(5, 0, 0)));
    assertNull(c.fetchTile(request(4, 0, 0)));
    assertArrayEquals(utf8("red"), c.fetchResource("colors", ""));
    assertArrayEquals(utf8("red"), c.fetchResource("colors", "style"));
    assertTrue(c.hasResource("colors", null));
    c.deleteRegion(utf8("r"));
    assertNull(c.fetchTile(request(5, 1, 1)));
    c.deleteResources(new byte[][] {utf8("region-key"), utf8("frustum-key"), utf8("archive-key")});
    assertNull(c.fetchResource("colors", ""));
    c.deleteAllData();
  }

  @Test
  public void unheldTilesAndResourcesAreNullWithoutException() {
    OfflinePerAccountPaintControllerImpl c = open();
    assertNull(c.fetchTile(request(5, 1, 1)));
    assertNull(c.fetchResource("nothing", ""));
    assertFalse(c.hasResource("nothing", ""));
  }

  private static void expectThrows(int loggedCode, Runnable r) {
    try {
      r.run();
      fail("no exception for " + loggedCode);
    } catch (TestNativeException e) {
      assertEquals(2, e.code);
      assertEquals(loggedCode, e.loggedCode);
    }
  }

  @Test
  public void badRequestsAndUnknownRegionsThrow() {
    OfflinePerAccountPaintControllerImpl c = open();
    expectThrows(0, () -> c.fetchTile(new byte[] {(byte) 0xff}));
    expectThrows(0, () -> c.fetchTile(null));
    expectThrows(0, () -> c.fetchTile(new byte[0]));  // no coordinate
    // A coordinate without its y does not parse as an initialized request.
    expectThrows(0, () -> c.fetchTile(new Proto().bytes(1, new Proto().number(1, 5).number(2, 1).build()).build()));
    expectThrows(1028, () -> c.onRegionProcessed(utf8("unknown"), new byte[][] {utf8("k")}));
    expectThrows(1006, c::transactionCommit);
    c.transactionBegin();
    expectThrows(1073, c::transactionBegin);
  }

  @Test
  public void missingDownloadIsABadResource() {
    OfflinePerAccountPaintControllerImpl c = open();
    String missing = downloads.resolve("never-written").toString();
    byte[] verification = new Proto().number(1, 64).bytes(2, new byte[32]).build();
    // The file reads as empty: its header length cannot be read.
    expectThrows(203, () -> c.processResourceFile(utf8("k"), missing, new byte[0], verification));
    expectThrows(220, () -> c.processResourceFile(utf8("k"), missing, new byte[0], new byte[0]));
  }

  @Test
  public void nullOrEmptyDirectoriesGiveNoStore() {
    assertFalse(new OfflinePerAccountPaintControllerImpl(null, root.toString()).isInitialized());
    assertFalse(new OfflinePerAccountPaintControllerImpl(root.toString(), "").isInitialized());
  }

  @Test
  public void everyNativeReportsAZeroHandle() {
    List<Object> reported = new ArrayList<>();
    NativeHelper.setCallbacks(
        new NativeHelper.Callbacks() {
          @Override
          public void onNotInitialized(Object caller) {
            reported.add(caller);
          }

          @Override
          public void onRegistrationError(Class<?> clazz) {}
        });
    OfflinePerAccountPaintControllerImpl c = new OfflinePerAccountPaintControllerImpl(0);
    byte[][] keys = {utf8("k")};
    c.processResourceFile(utf8("k"), "p", null, null);
    assertEquals(-1, c.onRegionProcessed(utf8("r"), keys));
    c.deleteRegion(utf8("r"));
    c.deleteResources(keys);
    c.transactionBegin();
    c.transactionCommit();
    c.deleteAllData();
    assertNull(c.fetchTile(request(5, 1, 1)));
    assertNull(c.fetchResource("n", ""));
    assertFalse(c.hasResource("n", ""));
    c.destroy();
    assertEquals(11, reported.size());
    for (Object o : reported) {
      assertSame(c, o);
    }
  }

  @Test
  public void tileNumbersOutsideTheGridAreHeldByNoRegion() throws Exception {
    OfflinePerAccountPaintControllerImpl c = open();
    importAll(c);
    c.onRegionProcessed(
        utf8("r"), new byte[][] {utf8("region-key"), utf8("frustum-key"), utf8("archive-key")});
    final long min = Integer.MIN_VALUE;
    final long max = Integer.MAX_VALUE;
    // Tiles at zoom 5 a whole turn (32 columns or rows) off the held ones were once taken for
    // them by the wrapping of the region's group; zooms beyond 0 to 30 and coordinates beyond
    // the grid of the zoom are held by no region either.
    long[][] none = {
      {5, -32, 0}, {5, -31, 1}, {5, -32, 1}, {5, 0, -32}, {5, 1, -31}, {5, 32, 0}, {5, 0, 32},
      {5, min, 0}, {5, max, 0}, {5, 0, min}, {5, 0, max}, {5, -1, -1},
      {min, 0, 0}, {-1, 0, 0}, {31, 0, 0}, {63, 0, 0}, {max, 0, 0}, {max, max, max},
      {30, (1 << 30) - 1, (1 << 30) - 1}, {4, 0, 0},
    };
    for (long[] t : none) {
      byte[] asked = request((int) t[0], (int) t[1], (int) t[2]);
      assertNull(t[0] + ", " + t[1] + ", " + t[2], c.fetchTile(asked));
    }
    assertArrayEquals(utf8("a"), c.fetchTile(request(5, 0, 0)));
    assertArrayEquals(utf8("b"), c.fetchTile(request(5, 1, 0)));
    expectThrows(0, () -> c.fetchTile(new byte[100_000_000]));
    // The most keys a list may hold are read; one more is refused before any is read.
    final int most = 1 << 20;
    expectThrows(1010, () -> c.deleteResources(new byte[most][]));
    expectThrows(1028, () -> c.onRegionProcessed(utf8("x"), new byte[most][]));
    for (int count : new int[] {most + 1, 100_000_000}) {
      byte[][] keys = new byte[count][];
      expectThrows(0, () -> c.deleteResources(keys));
      expectThrows(0, () -> c.onRegionProcessed(utf8("r"), keys));
    }
    assertArrayEquals(utf8("tile"), c.fetchTile(request(5, 1, 1)));
  }
}
