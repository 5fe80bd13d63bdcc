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
}
