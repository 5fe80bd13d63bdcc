package com.zentrik.orvane.apps.vzd.offline.backends;

import static com.zentrik.orvane.apps.vzd.offline.backends.OfflineReroutingControllerTest.thrown;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import com.zentrik.orvane.apps.vzd.offline.backends.OfflinePerAccountPaintControllerImplTest.Proto;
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

/** The offline search natives driven from Java with the real library, as the backend drives them. */
public class OfflineSearchNativeImplTest {
  static final String SECURE_FAILURE =
      "Unable to create the secure root directory. Processor will not be able function nor save"
          + " any state.";
  static final String BULK_FAILURE =
      "Unable to create the bulk root directory. Processor will not be able function nor save any"
          + " state.";

  /** The fields of a serialized OfflineBackingObject: the handle and the errors, nothing else. */
  static final class BackingObject {
    final long handle;
    final List<String> errors;

    BackingObject(byte[] bytes) {
      WireReader r = new WireReader(bytes);
      for (long key : r.keys()) {
        if (key != (1 << 3) && key != ((2 << 3) | 2)) {
          throw new AssertionError("unexpected tag " + key);
        }
      }
      handle = r.varint(1, 0);
      errors = r.strings(2);
    }
  }

  static long entries(Path dir) throws IOException {
    try (Stream<Path> list = Files.list(dir)) {
      return list.count();
    }
  }

  static byte[] utf8(String s) {
    return s.getBytes(StandardCharsets.UTF_8);
  }

  /** The response of a reply, after checking its 4-byte big-endian length. */
  static byte[] response(byte[][] reply) {
    assertNotNull(reply);
    assertEquals(2, reply.length);
    byte[] framed = reply[0];
    assertTrue(framed.length >= 4);
    int length =
        ((framed[0] & 0xff) << 24)
            | ((framed[1] & 0xff) << 16)
            | ((framed[2] & 0xff) << 8)
            | (framed[3] & 0xff);
    assertEquals(framed.length - 4, length);
    byte[] body = new byte[length];
    System.arraycopy(framed, 4, body, 0, length);
    return body;
  }

  /** Removes the directories and all below them. */
  static void deleteTrees(Path... dirs) throws IOException {
    for (Path dir : dirs) {
      try (Stream<Path> walk = Files.walk(dir)) {
        walk.sorted((p, q) -> q.compareTo(p)).forEach(p -> p.toFile().delete());
      }
    }
  }

  protected Path root;
  protected Path downloads;
  protected final OfflineSearchNativeImpl natives = new OfflineSearchNativeImpl();
  private final List<Long> handles = new ArrayList<>();

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(OfflineSearchNativeImpl.nativeInitClass());
  }

  @Before
  public void makeDirectories() throws IOException {
    root = Files.createTempDirectory("search");
    downloads = Files.createTempDirectory("downloads");
  }

  @After
  public void cleanUp() throws IOException {
    NativeHelper.setCallbacks(null);
    for (long h : handles) {
      natives.nativeDestroyController(h);
    }
    deleteTrees(root, downloads);
  }

  protected BackingObject init(String secure, String bulk) {
    BackingObject o = new BackingObject(natives.nativeInitController(secure, bulk));
    assertNotEquals(0, o.handle);
    handles.add(o.handle);
    return o;
  }

  protected long open() {
    BackingObject o = init(root.resolve("secure").toString(), root.resolve("bulk").toString());
    assertEquals(List.of(), o.errors);
    return o.handle;
  }

  protected void process(long handle, byte[][] download) {
    natives.nativeProcessResourceFile(
        handle,
        download[0],
        new String(download[1], StandardCharsets.UTF_8),
        null,
        download[2],
        new byte[0]);
  }

  @Test
  public void initCreatesBothRootsAndAnswersWithAHandle() {
    long handle = open();
    assertTrue(Files.isDirectory(root.resolve("secure")));
    assertTrue(Files.isDirectory(root.resolve("bulk")));
    assertFalse(natives.nativeHasActiveRegions(handle));
  }

  @Test
  public void emptyRootsCreateNothingAndReportNothing() {
    String bulk = root.resolve("bulk").toString();
    assertEquals(List.of(), init("", bulk).errors);
    assertEquals(List.of(), init(bulk, null).errors);
    assertFalse(Files.exists(root.resolve("bulk")));
    long handle = init(null, null).handle;
    byte[][] reply = natives.nativeLocationDetails(handle, new byte[0], new byte[0]);
    response(reply);
    assertNull(reply[1]);
    assertEquals(3000, thrown(() -> natives.nativeOnProcessingFinished(handle)).loggedCode);
  }

  @Test
  public void rootsThatCannotBeMadeAreReportedAndNeitherIsUsed() throws IOException {
    Path file = Files.write(root.resolve("file"), utf8("x"));
    String blocked = file.resolve("below").toString();
    String secure = root.resolve("secure").toString();
    String bulk = root.resolve("bulk").toString();
    Object[][] cases = {
      {blocked, bulk, List.of(SECURE_FAILURE)},
      {secure, blocked, List.of(BULK_FAILURE)},
      {blocked, blocked + "2", List.of(SECURE_FAILURE, BULK_FAILURE)},
    };
    for (Object[] c : cases) {
      BackingObject o = init((String) c[0], (String) c[1]);
      assertEquals(c[2], o.errors);
      // Both roots were tried; the store is used over neither.
      byte[][] shard = SearchTestNatives.writeShardDownload(downloads.toString(), "s");
      assertEquals(3000, thrown(() -> process(o.handle, shard)).loggedCode);
    }
    assertTrue(Files.isDirectory(root.resolve("secure")));
    assertTrue(Files.isDirectory(root.resolve("bulk")));
    assertEquals(0, entries(root.resolve("bulk")));
  }

  @Test
  public void aBookThatDoesNotParseIsReportedAndBothRootsAreEmptied() throws IOException {
    long first = open();
    process(first, SearchTestNatives.writeShardDownload(downloads.toString(), "s"));
    assertTrue(Files.exists(root.resolve("bulk/s")));
    Files.write(root.resolve("secure/index_descriptor"), new byte[] {(byte) 0xff, (byte) 0xff});
    BackingObject o = init(root.resolve("secure").toString(), root.resolve("bulk").toString());
    // The parse error has no text of its own.
    assertEquals(List.of(""), o.errors);
    assertEquals(0, entries(root.resolve("secure")));
    assertEquals(0, entries(root.resolve("bulk")));
    process(o.handle, SearchTestNatives.writeShardDownload(downloads.toString(), "s"));
  }

  @Test
  public void requestsOnAnEmptyStoreAnswerTwoArrays() {
    long handle = open();
    byte[] context = new Proto().text(1, "en-US").build();
    // A query that is a position needs no index: one result.
    byte[][] reply = natives.nativeSearch(handle, context, new Proto().text(1, "48.1, 11.5").build());
    assertTrue(response(reply).length > 0);
    assertNull(reply[1]);
    reply = natives.nativeLocationDetails(handle, context, new byte[0]);
    response(reply);
    assertNull(reply[1]);
  }

  static byte[] locationRequest(double latitude, double longitude) {
    return new Proto().bytes(1, new Proto().real(2, longitude).real(3, latitude).build()).build();
  }

  static byte[] contextAt(int latitudeE7, int longitudeE7) {
    byte[] latLng = new Proto().fixed32(1, latitudeE7).fixed32(2, longitudeE7).build();
    return new Proto().text(1, "en-US").bytes(3, new Proto().bytes(5, latLng).build()).build();
  }

  /** Requests refused for a number: the empty response and the (empty) error text. */
  static void assertRefused(byte[][] reply) {
    assertEquals(0, response(reply).length);
    assertNotNull(reply[1]);
    assertEquals(0, reply[1].length);
  }

  @Test
  public void locationDetailsAnswerPointsOfTheEarthOnly() {
    long handle = open();
    byte[] context = new Proto().text(1, "en-US").build();
    // The poles and the antimeridian are the last positions answered.
    Object[][] accepted = {
      {90.0, 180.0, "90\u00b000'00.0\"N 180\u00b000'00.0\"E"},
      {-90.0, -180.0, "90\u00b000'00.0\"S 180\u00b000'00.0\"W"},
    };
    for (Object[] c : accepted) {
      double latitude = (Double) c[0];
      double longitude = (Double) c[1];
      byte[][] reply = natives.nativeLocationDetails(handle, context, locationRequest(latitude, longitude));
      assertNull(reply[1]);
      WireReader place = new WireReader(response(reply)).message(1);
      assertEquals(c[2], place.string(3));
      assertEquals(latitude, place.message(1).float64(3, 0), 0);
      assertEquals(longitude, place.message(1).float64(2, 0), 0);
      assertTrue(place.has(15));
    }
    double nan = Double.NaN;
    double inf = Double.POSITIVE_INFINITY;
    double[][] refused = {
      {nan, 0}, {inf, 0}, {-inf, 0}, {1e308, 0}, {-1e308, 0}, {3.4e38, 0}, {1e9, 0},
      {Math.nextUp(90.0), 0}, {-Math.nextUp(90.0), 0},
      {0, nan}, {0, inf}, {0, -inf}, {0, 1e308}, {0, Math.nextUp(180.0)}, {0, -Math.nextUp(180.0)},
    };
    for (double[] c : refused) {
      assertRefused(natives.nativeLocationDetails(handle, context, locationRequest(c[0], c[1])));
    }
    // The next ordinary request is answered.
    byte[][] reply = natives.nativeLocationDetails(handle, context, locationRequest(48.5, 11.25));
    assertNull(reply[1]);
    assertEquals("48\u00b030'00.0\"N 11\u00b015'00.0\"E", new WireReader(response(reply)).message(1).string(3));
  }

  @Test
  public void aDeviceOffTheEarthRefusesTheSearch() {
    long handle = open();
    byte[] query = new Proto().text(1, "cafe").build();
    for (int[] c : new int[][] {{900000000, 1800000000}, {-900000000, -1800000000}}) {
      byte[][] reply = natives.nativeSearch(handle, contextAt(c[0], c[1]), query);
      assertNull(reply[1]);
      reply = natives.nativeSuggest(handle, contextAt(c[0], c[1]), query);
      assertNull(reply[1]);
    }
    int[][] refused = {
      {900000001, 0}, {-900000001, 0}, {0, 1800000001}, {0, -1800000001},
      {Integer.MAX_VALUE, 0}, {Integer.MIN_VALUE, 0}, {0, Integer.MAX_VALUE}, {0, Integer.MIN_VALUE},
    };
    for (int[] c : refused) {
      assertNotNull(natives.nativeSearch(handle, contextAt(c[0], c[1]), query)[1]);
      assertNotNull(natives.nativeSuggest(handle, contextAt(c[0], c[1]), query)[1]);
    }
  }

  static byte[] savedPlaces(double latitude, double longitude) {
    byte[] place = new Proto().real(3, latitude).real(4, longitude).text(5, "home").build();
    return new Proto().bytes(1, place).build();
  }

  @Test
  public void savedPlacesOffTheEarthAreRefusedWhole() throws IOException {
    long handle = open();
    natives.nativeProcessCachedPlacesData(handle, savedPlaces(90, 180));
    Path stored = root.resolve("secure/places/data");
    byte[] kept = Files.readAllBytes(stored);
    double[][] refused = {{Double.NaN, 0}, {0, Double.POSITIVE_INFINITY}, {Math.nextUp(90.0), 0}, {0, -1e308}};
    for (double[] c : refused) {
      TestNativeException e = thrown(() -> natives.nativeProcessCachedPlacesData(handle, savedPlaces(c[0], c[1])));
      assertEquals(2, e.code);
      assertEquals(0, e.loggedCode);
      assertArrayEquals(kept, Files.readAllBytes(stored));
    }
    natives.nativeProcessCachedPlacesData(handle, savedPlaces(-90, -180));
  }

  @Test
  public void unparsableContextsOrRequestsGiveNull() {
    long handle = open();
    byte[] garbage = {(byte) 0xff, (byte) 0xff};
    byte[][][] cases = {{null, new byte[0]}, {garbage, new byte[0]}, {new byte[0], garbage}, {new byte[0], null}};
    for (byte[][] c : cases) {
      assertNull(natives.nativeSearch(handle, c[0], c[1]));
      assertNull(natives.nativeSuggest(handle, c[0], c[1]));
      assertNull(natives.nativePlaceDetails(handle, c[0], c[1]));
      assertNull(natives.nativeLocationDetails(handle, c[0], c[1]));
    }
  }

  @Test
  public void dataErrorsAreThrownWithTheirCodes() {
    long handle = open();
    TestNativeException unknown =
        thrown(() -> natives.nativeOnRegionProcessed(handle, utf8("r"), new byte[][] {utf8("x")}));
    assertEquals(2, unknown.code);
    assertEquals(3003, unknown.loggedCode);
    assertEquals("", unknown.getMessage());
    byte[][] shard = SearchTestNatives.writeShardDownload(downloads.toString(), "s");
    for (byte[] parameters : new byte[][] {null, {(byte) 0xff, (byte) 0xff}}) {
      TestNativeException bad =
          thrown(
              () ->
                  natives.nativeProcessResourceFile(
                      handle,
                      shard[0],
                      new String(shard[1], StandardCharsets.UTF_8),
                      null,
                      shard[2],
                      parameters));
      assertEquals(2, bad.code);
      assertEquals(0, bad.loggedCode);
    }
    assertFalse(Files.exists(root.resolve("bulk/s")));
  }

  /** Processes the region fixture's downloads written to {@code dir}; their resource ids. */
  static byte[][] processRegion(OfflineSearchNativeImpl natives, long handle, Path dir) {
    byte[][] triples = SearchTestNatives.writeRegionDownloads(dir.toString());
    assertNotNull(triples);
    byte[][] ids = new byte[triples.length / 3][];
    for (int i = 0; i < ids.length; ++i) {
      natives.nativeProcessResourceFile(
          handle,
          triples[3 * i],
          new String(triples[3 * i + 1], StandardCharsets.UTF_8),
          null,
          triples[3 * i + 2],
          new byte[0]);
      ids[i] = triples[3 * i];
    }
    return ids;
  }

  @Test
  public void processedRegionsComeAndGo() throws IOException {
    long handle = open();
    byte[][] ids = processRegion(natives, handle, downloads);
    assertFalse(natives.nativeHasActiveRegions(handle));
    long size = natives.nativeOnRegionProcessed(handle, utf8("r"), ids);
    long stored = 0;
    for (byte[] id : ids) {
      stored += Files.size(root.resolve("bulk").resolve(new String(id, StandardCharsets.UTF_8)));
    }
    assertEquals(stored, size);
    assertTrue(natives.nativeHasActiveRegions(handle));
    assertNotNull(natives.nativeLogOfflineState(handle, true));
    natives.nativeProcessCachedPlacesData(handle, new byte[0]);
    natives.nativeDeleteCachedPlacesData(handle);
    natives.nativeDeleteRegion(handle, utf8("r"));
    assertFalse(natives.nativeHasActiveRegions(handle));
    natives.nativeOnProcessingFinished(handle);
    natives.nativeDeleteResources(handle, ids);
    assertEquals(0, entries(root.resolve("bulk")));
    natives.nativeDeleteAllData(handle);
    assertTrue(Files.isDirectory(root.resolve("bulk")));
  }

  // What a data native did: "ok", or the code and logged code it threw.
  static String outcome(OfflineReroutingControllerTest.Call call) {
    try {
      call.run();
      return "ok";
    } catch (TestNativeException e) {
      return e.code + "/" + e.loggedCode;
    }
  }

  @Test
  public void resourceIdListsBeyondTheBudgetAreRefusedUnread() throws IOException {
    long handle = open();
    byte[][] ids = processRegion(natives, handle, downloads);
    final int most = 1 << 20;
    // The most ids, the region's own over and over, are all read: each counts its file.
    byte[][] many = new byte[most][];
    long manySize = 0;
    for (int i = 0; i < most; ++i) {
      many[i] = ids[i % ids.length];
      manySize += Files.size(root.resolve("bulk").resolve(new String(many[i], StandardCharsets.UTF_8)));
    }
    assertEquals(manySize, natives.nativeOnRegionProcessed(handle, utf8("r"), many));
    // One more is refused before any is read, also at 100 million; nothing changes.
    for (int count : new int[] {most + 1, 100_000_000}) {
      byte[][] refused = new byte[count][];
      refused[0] = ids[0];
      assertEquals("2/0", outcome(() -> natives.nativeOnRegionProcessed(handle, utf8("r"), refused)));
      assertEquals("2/0", outcome(() -> natives.nativeDeleteResources(handle, refused)));
    }
    assertTrue(Files.exists(root.resolve("bulk").resolve(new String(ids[0], StandardCharsets.UTF_8))));
    // The most ids delete the region's resources, as the ids alone do.
    natives.nativeDeleteRegion(handle, utf8("r"));
    assertEquals("ok", outcome(() -> natives.nativeDeleteResources(handle, many)));
    assertEquals(0, entries(root.resolve("bulk")));
  }

  @Test
  public void aShardThatDoesNotLoadFailsTheRegionAndIsKept() {
    long handle = open();
    // A shard descriptor that does not parse.
    process(handle, SearchTestNatives.writeShardDownload(downloads.toString(), "s"));
    TestNativeException failed =
        thrown(() -> natives.nativeOnRegionProcessed(handle, utf8("r"), new byte[][] {utf8("s")}));
    assertEquals(2, failed.code);
    assertTrue(natives.nativeHasActiveRegions(handle));
    assertTrue(Files.exists(root.resolve("bulk/s")));
    // Reopened: the same failure at start, the data still kept.
    BackingObject again = init(root.resolve("secure").toString(), root.resolve("bulk").toString());
    assertEquals(1, again.errors.size());
    assertTrue(natives.nativeHasActiveRegions(again.handle));
    assertTrue(Files.exists(root.resolve("bulk/s")));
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
          public void onRegistrationError(Class<?> clazz) {
            fail("registration error for " + clazz);
          }
        });
    byte[] none = new byte[0];
    byte[][] ids = {utf8("s")};
    assertNull(natives.nativeSearch(0, none, none));
    assertNull(natives.nativeSuggest(0, none, none));
    assertNull(natives.nativePlaceDetails(0, none, none));
    assertNull(natives.nativeLocationDetails(0, none, none));
    natives.nativeProcessResourceFile(0, utf8("s"), "p", none, none, none);
    natives.nativeProcessCachedPlacesData(0, none);
    natives.nativeDeleteCachedPlacesData(0);
    assertEquals(-1, natives.nativeOnRegionProcessed(0, utf8("r"), ids));
    natives.nativeDeleteRegion(0, utf8("r"));
    natives.nativeDeleteResources(0, ids);
    natives.nativeOnProcessingFinished(0);
    natives.nativeDeleteAllData(0);
    assertFalse(natives.nativeHasActiveRegions(0));
    assertNull(natives.nativeLogOfflineState(0, true));
    natives.nativeDestroyController(0);
    assertEquals(15, reported.size());
    for (Object o : reported) {
      assertSame(natives, o);
    }
  }
}
