package com.zentrik.orvane.apps.vzd.offline.backends;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** The rerouting controller driven through its JNI class, as the app drives it. */
public class OfflineReroutingControllerTest {
  private Path root;
  private final List<Object> notInitialized = new ArrayList<>();

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(OfflineReroutingController.nativeInitClass());
  }

  @Before
  public void makeRoots() throws IOException {
    root = Files.createTempDirectory("rerouting");
    NativeHelper.setCallbacks(recordingInto(notInitialized));
  }

  /** Callbacks that collect the callers of onNotInitialized. */
  static NativeHelper.Callbacks recordingInto(List<Object> callers) {
    return new NativeHelper.Callbacks() {
      @Override
      public void onNotInitialized(Object caller) {
        callers.add(caller);
      }

      @Override
      public void onRegistrationError(Class<?> clazz) {
        fail("registration error for " + clazz);
      }
    };
  }

  @After
  public void cleanUp() throws IOException {
    NativeHelper.setCallbacks(null);
    try (Stream<Path> walk = Files.walk(root)) {
      walk.sorted((p, q) -> q.compareTo(p)).forEach(p -> p.toFile().delete());
    }
  }

  interface Call {
    void run();
  }

  static TestNativeException thrown(Call call) {
    try {
      call.run();
    } catch (TestNativeException e) {
      return e;
    }
    fail("nothing thrown");
    return null;
  }

  private OfflineReroutingController open() {
    return new OfflineReroutingController(
        root.resolve("first").toString(), root.resolve("second").toString());
  }

  @Test
  public void tilesGoInAndSnaptileQueriesAnswer() {
    OfflineReroutingController c = open();
    assertTrue(c.performExpensiveInitialization());
    TestNativeException again = thrown(c::performExpensiveInitialization);
    assertEquals(2, again.code);
    assertEquals(0, again.loggedCode);

    c.beginRoadGraphTileWork();
    c.addRoadGraphTile(RoutingTestNatives.routilesTile(7, 3, 4, 7), 7, 100);
    // Cell (3, 4) of level 10 covers level-15 positions 96..127 by 128..159.
    assertArrayEquals(new int[] {7}, c.getAvailableVersionsForSnaptile(100, 130));
    assertArrayEquals(new int[0], c.getAvailableVersionsForSnaptile(5000, 5000));
    assertTrue(c.getLocalizedSnaptile("de", "DE", 100, 130, 7).length > 0);
    assertNull(c.getLocalizedSnaptile("de", "DE", 5000, 5000, 7));
    // SnaptileDatasetMetadata: dataset 7, tiling level 10 and field 11 = 3.
    assertArrayEquals(
        new byte[] {0x08, 0x07, 0x12, 0x04, 0x08, 0x0a, 0x58, 0x03}, c.getSnaptileMetadata(7));
    assertEquals(5, thrown(() -> c.getSnaptileMetadata(8)).code);
    TestNativeException outside = thrown(() -> c.getAvailableVersionsForSnaptile(-1, 0));
    assertEquals(2040, outside.loggedCode);
    TestNativeException bad = thrown(() -> c.addRoadGraphTile(new byte[] {(byte) 0xff}, 7, 0));
    assertEquals(2, bad.code);
    assertEquals(0, bad.loggedCode);
    thrown(() -> c.addRoadGraphTile(null, 7, 0));  // an empty tile of no kind
    c.endRoadGraphTileWork();

    // Committed with the period; expired and trimmed in the next.
    c.beginRoadGraphTileWork();
    assertArrayEquals(new int[] {7}, c.getAvailableVersionsForSnaptile(100, 130));
    c.trimToSize(Long.MAX_VALUE, 0);
    TestNativeException negative = thrown(() -> c.trimToSize(-1, 0));
    assertEquals(2, negative.code);
    c.expireAllRoadGraphTilesOlderThan(100);
    assertArrayEquals(new int[0], c.getAvailableVersionsForSnaptile(100, 130));
    c.endRoadGraphTileWork();
    TestNativeException unbalanced = thrown(c::endRoadGraphTileWork);
    assertEquals(2, unbalanced.code);
    c.destroy();
    assertTrue(notInitialized.isEmpty());
  }

  @Test
  public void snaptileQueriesOutsideTileWorkThrow() {
    OfflineReroutingController c = open();
    c.performExpensiveInitialization();
    assertEquals(2, thrown(() -> c.getAvailableVersionsForSnaptile(1, 1)).code);
    assertEquals(2, thrown(() -> c.getLocalizedSnaptile("de", "DE", 1, 1, 7)).code);
    assertEquals(2, thrown(() -> c.getSnaptileMetadata(7)).code);
    c.beginRoadGraphTileWork();
    TestNativeException nullTag = thrown(() -> c.getLocalizedSnaptile(null, "DE", 100, 130, 7));
    assertEquals(2, nullTag.code);
    assertEquals(0, nullTag.loggedCode);
    c.endRoadGraphTileWork();
    c.destroy();
  }

  @Test
  public void unparsableRerouteArraysThrowBeforeTheController() {
    OfflineReroutingController c = open();
    c.performExpensiveInitialization();
    byte[] empty = new byte[0];
    TestNativeException e = thrown(() -> c.getReroute(empty, empty, null, empty, 0));
    assertEquals(2, e.code);
    assertEquals(0, e.loggedCode);
    c.destroy();
  }

  @Test
  public void handleZeroReportsOnceAndReturnsNeutralValues() {
    OfflineReroutingController c = new OfflineReroutingController(0);
    byte[] empty = new byte[0];
    List<Call> calls = new ArrayList<>();
    calls.add(c::destroy);
    calls.add(c::beginRoadGraphTileWork);
    calls.add(c::endRoadGraphTileWork);
    calls.add(() -> assertFalse(c.performExpensiveInitialization()));
    calls.add(() -> assertNull(c.getAvailableVersionsForSnaptile(1, 1)));
    calls.add(() -> assertNull(c.getLocalizedSnaptile("de", "DE", 1, 1, 7)));
    calls.add(() -> assertNull(c.getSnaptileMetadata(7)));
    calls.add(() -> assertNull(c.getReroute(empty, empty, empty, empty, 0)));
    calls.add(() -> c.addRoadGraphTile(empty, 7, 0));
    calls.add(() -> c.expireAllRoadGraphTilesOlderThan(0));
    calls.add(() -> c.trimToSize(0, 0));
    for (int i = 0; i < calls.size(); ++i) {
      calls.get(i).run();
      assertEquals("call " + i, i + 1, notInitialized.size());
      assertTrue(notInitialized.get(i) == c);
    }
  }

  /** A started controller over new roots holding one committed tile taken in at `time`. */
  private OfflineReroutingController withTileAt(String name, long time) {
    OfflineReroutingController c = new OfflineReroutingController(
        root.resolve(name + "-first").toString(), root.resolve(name + "-second").toString());
    assertTrue(c.performExpensiveInitialization());
    c.beginRoadGraphTileWork();
    c.addRoadGraphTile(RoutingTestNatives.routilesTile(7, 3, 4, 7), 7, time);
    c.endRoadGraphTileWork();
    c.beginRoadGraphTileWork();
    assertArrayEquals(new int[] {7}, c.getAvailableVersionsForSnaptile(100, 130));
    return c;
  }

  @Test
  public void timesAtTheEndsOfLongExpireAndTrim() {
    final long min = Long.MIN_VALUE;
    final long max = Long.MAX_VALUE;
    // {intake time, trim reference time}: trimmed to nothing whatever the ages; a reference of
    // Long.MIN_VALUE makes ages up to 2^64 - 1, one of Long.MAX_VALUE an age of 0 for all.
    long[][] trims = {{100, min}, {max, min}, {min, min}, {100, max}, {min, max}, {100, 0}};
    int n = 0;
    for (long[] t : trims) {
      OfflineReroutingController c = withTileAt("trim" + n++, t[0]);
      c.trimToSize(0, t[1]);
      assertArrayEquals("trim of " + t[0] + " from " + t[1], new int[0],
          c.getAvailableVersionsForSnaptile(100, 130));
      c.endRoadGraphTileWork();
      c.destroy();
    }
    // {intake time, cutoff, versions left}: an entry at or before the cutoff expires.
    long[][] expiries = {{100, min, 1}, {100, 99, 1}, {100, 100, 0}, {100, max, 0}, {min, min, 0},
        {max, max - 1, 1}, {max, max, 0}};
    for (long[] e : expiries) {
      OfflineReroutingController c = withTileAt("expire" + n++, e[0]);
      c.expireAllRoadGraphTilesOlderThan(e[1]);
      assertEquals("expiry of " + e[0] + " at " + e[1], e[2],
          c.getAvailableVersionsForSnaptile(100, 130).length);
      c.endRoadGraphTileWork();
      c.destroy();
    }
    // Dataset versions of any int are keys; tiles of 0 and 100 million bytes do not parse.
    OfflineReroutingController c = withTileAt("versions", 1);
    for (int version : new int[] {Integer.MIN_VALUE, -1, Integer.MAX_VALUE}) {
      c.addRoadGraphTile(RoutingTestNatives.routilesTile(version, 3, 4, 7), version, 1);
      assertTrue(c.getLocalizedSnaptile("de", "DE", 100, 130, version).length > 0);
    }
    assertArrayEquals(new int[] {Integer.MIN_VALUE, -1, 7, Integer.MAX_VALUE},
        java.util.Arrays.stream(c.getAvailableVersionsForSnaptile(100, 130)).sorted().toArray());
    for (byte[] tile : new byte[][] {new byte[0], new byte[100_000_000]}) {
      TestNativeException e = thrown(() -> c.addRoadGraphTile(tile, 7, 1));
      assertEquals(2, e.code);
      assertEquals(0, e.loggedCode);
    }
    TestNativeException negative = thrown(() -> c.trimToSize(min, 0));
    assertEquals(2, negative.code);
    c.trimToSize(max, min);  // nothing to trim below the limit
    assertEquals(4, c.getAvailableVersionsForSnaptile(100, 130).length);
    c.endRoadGraphTileWork();
    c.destroy();
  }
}
