package com.zentrik.orvane.apps.vzd.offline.backends;

import static com.zentrik.orvane.apps.vzd.offline.backends.OfflineReroutingControllerTest.thrown;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import com.zentrik.orvane.apps.vzd.offline.backends.OfflinePerAccountPaintControllerImplTest.Proto;
import com.zentrik.orvane.apps.vzd.offline.backends.OfflineReroutingControllerTest.Call;
import com.zentrik.orvane.testing.WireReader;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** The routing controller driven through its JNI class, as the app drives it. */
public class OfflineRoutingControllerImplTest {
  private static final int DATASET = 7;

  private Path root;
  private long resolver;
  private final List<Object> notInitialized = new ArrayList<>();

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(OfflineRoutingControllerImpl.nativeInitClass());
  }

  @Before
  public void setUp() throws IOException {
    root = Files.createTempDirectory("routing");
    resolver = RoutingTestNatives.newFakeWaypointResolver();
    NativeHelper.setCallbacks(OfflineReroutingControllerTest.recordingInto(notInitialized));
  }

  @After
  public void cleanUp() throws IOException {
    NativeHelper.setCallbacks(null);
    RoutingTestNatives.deleteFakeWaypointResolver(resolver);
    try (Stream<Path> walk = Files.walk(root)) {
      walk.sorted((p, q) -> q.compareTo(p)).forEach(p -> p.toFile().delete());
    }
  }

  private String first() {
    return root.resolve("first").toString();
  }

  private String second() {
    return root.resolve("second").toString();
  }

  private OfflineRoutingControllerImpl open() {
    return new OfflineRoutingControllerImpl(first(), second(), resolver);
  }

  private static byte[] utf8(String s) {
    return s.getBytes(StandardCharsets.UTF_8);
  }

  /** Waypoint queries on the test graph's chain, travel mode 0. */
  private static byte[] chainRequest(double... longitudes) {
    Proto request = new Proto();
    for (double lng : longitudes) {
      byte[] latLng = new Proto().real(3, 0.1).real(4, lng).build();
      request.bytes(1, new Proto().bytes(3, latLng).build());
    }
    request.bytes(6, new Proto().bytes(17, new Proto().number(1, 0).build()).build());
    return new Proto().bytes(1, request.build()).build();
  }

  @Test
  public void directionsOverTheTestGraph() throws IOException {
    Files.createDirectories(root.resolve("first"));
    Files.createDirectories(root.resolve("second"));
    assertNull(RoutingTestNatives.writeTestGraph(first(), second(), DATASET, 10));
    OfflineRoutingControllerImpl c = open();
    assertFalse(c.performExpensiveInitialization());
    byte[] response = c.getDirections(new byte[0], chainRequest(0.1005, 0.1055));
    assertEquals(2, RoutingTestNatives.resolvedWaypointCount(resolver));
    WireReader directions = new WireReader(response).readers(1).get(0).readers(1).get(0);
    assertEquals(List.of(0L), directions.varints(4, false));
    assertEquals(1, directions.count(2));
    // A reroute from a device 50 m north of the route onto the route just found.
    byte[] latLng = new Proto().fixed32(1, 1004497).fixed32(2, 1015000).build();
    byte[] device = new Proto().bytes(3, new Proto().bytes(5, latLng).build()).build();
    byte[] parameters = new Proto().number(1, 1500).number(2, 50).number(3, 1000).build();
    byte[] request = chainRequest(0.1005, 0.1055);
    byte[] reroute = c.getReroute(device, parameters, request, response, 0);
    WireReader rerouted = new WireReader(reroute).readers(1).get(0).readers(1).get(0);
    assertEquals(List.of(0L), rerouted.varints(4, false));
    assertEquals(1, rerouted.count(2));
    assertEquals(2, rerouted.count(1));  // the device's result, then the destination
    // One waypoint: the flow refuses the request, which throws.
    TestNativeException refused = thrown(() -> c.getDirections(new byte[0], chainRequest(0.1)));
    assertEquals(2, refused.code);
    assertEquals(0, refused.loggedCode);
    c.destroy();
  }

  @Test
  public void zeroSearchServiceThrows() {
    TestNativeException e = thrown(() -> new OfflineRoutingControllerImpl(first(), second(), 0));
    assertEquals(2, e.code);
    assertEquals(0, e.loggedCode);
    TestNativeException nullRoot =
        thrown(() -> new OfflineRoutingControllerImpl(null, second(), resolver));
    assertEquals(2, nullRoot.code);
  }

  @Test
  public void startUpOverTheTestGraph() throws IOException {
    Files.createDirectories(root.resolve("first"));
    assertNull(RoutingTestNatives.writeTestGraph(first(), first(), DATASET, 10));
    OfflineRoutingControllerImpl c = new OfflineRoutingControllerImpl(first(), first(), resolver);
    assertFalse(c.performExpensiveInitialization());
    TestNativeException again = thrown(c::performExpensiveInitialization);
    assertEquals(2, again.code);
    assertEquals(0, again.loggedCode);
    c.beginRoadGraphTileWork();
    // Cell (512, 511) of level 10: level-15 positions from (16384, 16352).
    assertArrayEquals(new int[] {DATASET}, c.getAvailableVersionsForSnaptile(16390, 16360));
    assertTrue(c.getLocalizedSnaptile("en", "US", 16390, 16360, DATASET).length > 0);
    c.endRoadGraphTileWork();
    c.destroy();
  }

  @Test
  public void directionsArraysAreCheckedBeforeTheController() {
    OfflineRoutingControllerImpl c = open();
    assertTrue(c.performExpensiveInitialization());
    byte[] context = new byte[0];
    for (byte[] request : new byte[][] {null, {(byte) 0xff, 0x01}}) {
      TestNativeException e = thrown(() -> c.getDirections(context, request));
      assertEquals(2, e.code);
      assertEquals(0, e.loggedCode);
    }
    TestNativeException noContext = thrown(() -> c.getDirections(null, new byte[0]));
    assertEquals(0, noContext.loggedCode);
    assertEquals(0, RoutingTestNatives.resolvedWaypointCount(resolver));
    c.destroy();
  }

  @Test
  public void dataProcessingAnswersWithText() {
    OfflineRoutingControllerImpl c = open();
    c.performExpensiveInitialization();
    assertEquals(" {2001}", c.transactionCommit());
    assertNull(c.transactionBegin());
    assertEquals(" {2001}", c.transactionBegin());
    assertEquals(" {2001}", c.deleteAllData());
    assertEquals(" {2001}", c.onProcessingFinished());
    assertNull(c.deleteRegion(utf8("region")));
    assertNull(c.transactionCommit());
    assertNull(c.onProcessingFinished());
    assertNull(c.deleteAllData());
    assertEquals(" {2021}", c.deleteResources(new byte[][] {{(byte) 0xff}}));
    assertEquals(0, c.onRegionProcessed(utf8("region"), new byte[0][]));
    TestNativeException e =
        thrown(() -> c.onRegionProcessed(utf8("region"), new byte[][] {{(byte) 0xff}}));
    assertEquals(2, e.code);
    assertEquals(2021, e.loggedCode);
    assertTrue(c.processResourceFile(new byte[0], root.resolve("none").toString(), null, null)
        .endsWith("}"));
    c.destroy();
  }

  @Test
  public void handleZeroReportsOnceAndReturnsNeutralValues() {
    OfflineRoutingControllerImpl c = new OfflineRoutingControllerImpl(0);
    byte[] empty = new byte[0];
    List<Call> calls = new ArrayList<>();
    calls.add(c::destroy);
    calls.add(() -> assertNull(c.getDirections(empty, empty)));
    calls.add(() -> assertNull(c.transactionBegin()));
    calls.add(() -> assertNull(c.transactionCommit()));
    calls.add(() -> assertNull(c.processResourceFile(empty, "path", empty, empty)));
    calls.add(() -> assertEquals(-1, c.onRegionProcessed(empty, new byte[0][])));
    calls.add(() -> assertNull(c.deleteRegion(empty)));
    calls.add(() -> assertNull(c.deleteResources(new byte[0][])));
    calls.add(() -> assertNull(c.deleteAllData()));
    calls.add(() -> assertNull(c.onProcessingFinished()));
    calls.add(c::beginRoadGraphTileWork);
    calls.add(c::endRoadGraphTileWork);
    calls.add(() -> assertFalse(c.performExpensiveInitialization()));
    calls.add(() -> assertNull(c.getAvailableVersionsForSnaptile(1, 1)));
    calls.add(() -> assertNull(c.getLocalizedSnaptile("de", "DE", 1, 1, 7)));
    calls.add(() -> assertNull(c.getSnaptileMetadata(7)));
    calls.add(() -> assertNull(c.getReroute(empty, empty, empty, empty, 0)));
    for (int i = 0; i < calls.size(); ++i) {
      calls.get(i).run();
      assertEquals("call " + i, i + 1, notInitialized.size());
      assertTrue(notInitialized.get(i) == c);
    }
  }

  /** Waypoint queries at {latitude, longitude} pairs, travel mode 0. */
  private static byte[] request(double[]... points) {
    Proto request = new Proto();
    for (double[] p : points) {
      byte[] latLng = new Proto().real(3, p[0]).real(4, p[1]).build();
      request.bytes(1, new Proto().bytes(3, latLng).build());
    }
    request.bytes(6, new Proto().bytes(17, new Proto().number(1, 0).build()).build());
    return new Proto().bytes(1, request.build()).build();
  }

  /** A request context with a device position in 1e-7 degrees and maybe a heading. */
  private static byte[] device(int latE7, int lngE7, Integer heading) {
    Proto location = new Proto().bytes(5, new Proto().fixed32(1, latE7).fixed32(2, lngE7).build());
    if (heading != null) {
      location.bytes(19, new Proto().number(3, heading).build());
    }
    return new Proto().bytes(3, location.build()).build();
  }

  private static WireReader directionsOf(byte[] response) {
    return new WireReader(response).readers(1).get(0).readers(1).get(0);
  }

  /** The result status of a response, or -1 for a call that threw code 2, logged code 0. */
  private static long statusOf(Call call, byte[][] response) {
    try {
      call.run();
    } catch (TestNativeException e) {
      assertEquals(2, e.code);
      assertEquals(0, e.loggedCode);
      return -1;
    }
    return directionsOf(response[0]).varint(4, -2);
  }

  private OfflineRoutingControllerImpl openOverTheTestGraph() throws IOException {
    Files.createDirectories(root.resolve("first"));
    Files.createDirectories(root.resolve("second"));
    assertNull(RoutingTestNatives.writeTestGraph(first(), second(), DATASET, 10));
    OfflineRoutingControllerImpl c = open();
    assertFalse(c.performExpensiveInitialization());
    return c;
  }

  @Test
  public void waypointNumbersBeyondTheEarthAreRefusedBeforeResolution() throws IOException {
    OfflineRoutingControllerImpl c = openOverTheTestGraph();
    final double nan = Double.NaN;
    final double inf = Double.POSITIVE_INFINITY;
    // {latitude, longitude of the first waypoint, status: -1 refused, 4 no route, 0 routed}
    double[][] cases = {
      {nan, 0.1005, -1}, {0.1, nan, -1}, {inf, 0.1005, -1}, {-inf, 0.1005, -1},
      {0.1, inf, -1}, {1e308, 0.1005, -1}, {-1e308, 0.1005, -1}, {3.4e38, 0.1005, -1},
      {0.1, -3.4e38, -1}, {90.0000001, 0.1005, -1}, {-90.0000001, 0.1005, -1},
      {0.1, 180.0000001, -1}, {0.1, -180.0000001, -1}, {1e9, 0.1005, -1},
      {90, 0.1005, 4}, {-90, 0.1005, 4}, {0.1, 180, 4}, {0.1, -180, 4}, {0.1, 0.1005, 0},
    };
    int resolved = 0;
    for (double[] k : cases) {
      byte[][] response = new byte[1][];
      byte[] r = request(new double[] {k[0], k[1]}, new double[] {0.1, 0.1055});
      long status = statusOf(() -> response[0] = c.getDirections(new byte[0], r), response);
      assertEquals(k[0] + ", " + k[1], (long) k[2], status);
      // A refused request never reaches the waypoint resolver.
      resolved += status == -1 ? 0 : 2;
      assertEquals(resolved, RoutingTestNatives.resolvedWaypointCount(resolver));
    }
    c.destroy();
  }

  /** The response of a directions request over three waypoints of the test chain. */
  private static byte[] threeLegs(OfflineRoutingControllerImpl c) {
    byte[] response = c.getDirections(new byte[0], threeLegRequest());
    assertEquals(0, directionsOf(response).varint(4, -2));
    return response;
  }

  private static byte[] threeLegRequest() {
    return request(new double[] {0.1, 0.1005}, new double[] {0.1, 0.103},
        new double[] {0.1, 0.1055});
  }

  /**
   * The response with a second trip, like the first but on a polyline whose last point lies at
   * latitude `lastE7`.
   */
  private static byte[] endingAt(byte[] response, int lastE7) {
    byte[] directions = new WireReader(response).readers(1).get(0).messages(1).get(0);
    WireReader polyline = directionsOf(response).readers(8).get(0);
    List<Long> lats = polyline.varints(1, true);
    List<Long> lngs = polyline.varints(2, true);
    long lat = 0;
    java.io.ByteArrayOutputStream la = new java.io.ByteArrayOutputStream();
    java.io.ByteArrayOutputStream lo = new java.io.ByteArrayOutputStream();
    for (int i = 0; i < lats.size(); ++i) {
      long d = lats.get(i);
      lat += d;
      if (i == lats.size() - 1) {
        d += lastE7 - lat;
      }
      la.writeBytes(Proto.varint((d << 1) ^ (d >> 63)));
      long g = lngs.get(i);
      lo.writeBytes(Proto.varint((g << 1) ^ (g >> 63)));
    }
    byte[] moved = new Proto().bytes(1, la.toByteArray()).bytes(2, lo.toByteArray())
        .number(4, polyline.varint(4, 0)).build();
    byte[] trip = OfflinePerAccountPaintControllerImplTest.concat(
        directionsOf(response).messages(2).get(0), new Proto().number(9, 1).build());
    byte[] both = OfflinePerAccountPaintControllerImplTest.concat(
        directions, new Proto().bytes(8, moved).bytes(2, trip).build());
    return new Proto().bytes(1, new Proto().bytes(1, both).build()).build();
  }

  @Test
  public void rerouteNumbersBeyondTheEarthAreRefused() throws IOException {
    OfflineRoutingControllerImpl c = openOverTheTestGraph();
    byte[] previous = threeLegs(c);
    byte[] request = threeLegRequest();
    byte[] parameters = new Proto().number(1, 1500).number(2, 50).number(3, 1000).build();
    final int min = Integer.MIN_VALUE;
    final int max = Integer.MAX_VALUE;
    // {device latitude, longitude in 1e-7 degrees, status: -1 refused, 4 no route, 0 routed}
    int[][] devices = {
      {900000001, 1015000, -1}, {-900000001, 1015000, -1}, {min, 1015000, -1},
      {max, 1015000, -1}, {1004497, 1800000001, -1}, {1004497, -1800000001, -1},
      {1004497, min, -1}, {1004497, max, -1},
      {900000000, 1015000, 4}, {-900000000, 1015000, 4}, {1004497, 1800000000, 4},
      {1004497, -1800000000, 4}, {1004497, 1015000, 0},
    };
    for (int[] d : devices) {
      byte[][] response = new byte[1][];
      byte[] context = device(d[0], d[1], null);
      assertEquals(d[0] + ", " + d[1], (long) d[2], statusOf(
          () -> response[0] = c.getReroute(context, parameters, request, previous, 0), response));
    }
    byte[] near = device(1004497, 1015000, null);
    // Headings of any int are angles: 2^31 - 1 degrees is 127 (the road runs at 90), -2^31 is
    // 232, more than 120 degrees off the road.
    long[][] headings = {{max, 0}, {min, 4}, {90, 0}, {270, 4}};
    for (long[] h : headings) {
      byte[][] response = new byte[1][];
      byte[] headed = device(1004497, 1015000, (int) h[0]);
      assertEquals("heading " + h[0], h[1], statusOf(
          () -> response[0] = c.getReroute(headed, parameters, request, previous, 0), response));
    }
    // Margins and look-aheads of any int still route; trip indexes beyond the trips throw.
    for (int v : new int[] {min, -1, 0, max}) {
      for (int field = 1; field <= 3; ++field) {
        byte[] p = new Proto().number(1, 1500).number(2, 50).number(3, 1000).number(field, v)
            .build();
        byte[][] response = new byte[1][];
        assertEquals("field " + field + " = " + v, 0,
            statusOf(() -> response[0] = c.getReroute(near, p, request, previous, 0), response));
      }
    }
    for (int trip : new int[] {min, -1, 1, max}) {
      byte[][] response = new byte[1][];
      assertEquals("trip " + trip, -1, statusOf(
          () -> response[0] = c.getReroute(near, parameters, request, previous, trip), response));
    }
    // The later legs of the old trip are copied: a last point at latitude 90 stays, one beyond
    // refuses the old trip.
    byte[] atPole = c.getReroute(near, parameters, request, endingAt(previous, 900000000), 1);
    WireReader spliced = directionsOf(atPole);
    assertEquals(0, spliced.varint(4, -2));
    long lat = 0;
    long farthest = 0;
    for (long d : spliced.readers(8).get(0).varints(1, true)) {
      lat += d;
      farthest = Math.max(farthest, Math.abs(lat));
    }
    assertEquals(900000000, farthest);
    byte[] beyond = endingAt(previous, 900000001);
    byte[][] response = new byte[1][];
    assertEquals(-1, statusOf(
        () -> response[0] = c.getReroute(near, parameters, request, beyond, 1), response));
    byte[] south = endingAt(previous, -900000001);
    assertEquals(-1, statusOf(
        () -> response[0] = c.getReroute(near, parameters, request, south, 1), response));
    // An ordinary reroute afterwards.
    assertEquals(0, directionsOf(c.getReroute(near, parameters, request, previous, 0))
        .varint(4, -2));
    c.destroy();
  }

  @Test
  public void snaptileNumbersOutsideTheGridThrow() throws IOException {
    OfflineRoutingControllerImpl c = openOverTheTestGraph();
    c.beginRoadGraphTileWork();
    final int min = Integer.MIN_VALUE;
    final int max = Integer.MAX_VALUE;
    int[][] outside = {{-1, 0}, {0, -1}, {32768, 0}, {0, 32768}, {min, min}, {max, max}};
    for (int[] p : outside) {
      assertEquals(2040, thrown(() -> c.getAvailableVersionsForSnaptile(p[0], p[1])).loggedCode);
    }
    assertArrayEquals(new int[0], c.getAvailableVersionsForSnaptile(0, 0));
    assertArrayEquals(new int[0], c.getAvailableVersionsForSnaptile(32767, 32767));
    // Negative positions fail before the store is asked, positions past the grid in it.
    // {x, y, logged code}
    int[][] snaptiles = {{min, 16360, 0}, {16390, -1, 0}, {max, 16360, 2040}, {32768, 16360, 2040}};
    for (int[] p : snaptiles) {
      TestNativeException e =
          thrown(() -> c.getLocalizedSnaptile("en", "US", p[0], p[1], DATASET));
      assertEquals(2, e.code);
      assertEquals(p[2], e.loggedCode);
    }
    assertNull(c.getLocalizedSnaptile("en", "US", 32767, 16360, DATASET));
    for (int version : new int[] {min, -1, 0, max}) {
      assertEquals(5, thrown(() -> c.getLocalizedSnaptile("en", "US", 16390, 16360, version)).code);
      assertEquals(5, thrown(() -> c.getSnaptileMetadata(version)).code);
    }
    assertTrue(c.getLocalizedSnaptile("en", "US", 16390, 16360, DATASET).length > 0);
    c.endRoadGraphTileWork();
    c.destroy();
  }

  @Test
  public void resourceKeyListsBeyondTheBudgetAreRefusedUnread() {
    OfflineRoutingControllerImpl c = open();
    c.performExpensiveInitialization();
    final int most = 1 << 20;
    // The most keys are read (the first, empty, is then refused by the store); one more is
    // refused before any is read, also at 100 million.
    assertEquals(" {2024}", c.deleteResources(new byte[most][]));
    assertEquals(2024, thrown(() -> c.onRegionProcessed(utf8("r"), new byte[most][])).loggedCode);
    for (int count : new int[] {most + 1, 100_000_000}) {
      byte[][] keys = new byte[count][];
      assertEquals(" {0}", c.deleteResources(keys));
      TestNativeException e = thrown(() -> c.onRegionProcessed(utf8("r"), keys));
      assertEquals(2, e.code);
      assertEquals(0, e.loggedCode);
    }
    // Keys of 2^27 bytes in all, one array twice, are read; one byte more is refused.
    byte[] half = new byte[1 << 26];
    half[0] = (byte) 0xff;
    assertEquals(" {2021}", c.deleteResources(new byte[][] {half, half}));
    assertEquals(" {0}", c.deleteResources(new byte[][] {half, half, {1}}));
    assertEquals(" {0}", c.deleteResources(new byte[][] {half, half, half, half, half}));
    assertNull(c.deleteResources(new byte[0][]));
    c.destroy();
  }
}
