package com.zentrik.orvane.apps.vzd.offline.backends;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import com.zentrik.orvane.apps.vzd.offline.backends.OfflinePerAccountPaintControllerImplTest.Proto;
import com.zentrik.orvane.testing.WireReader;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * The region fixture downloaded, processed and searched through the natives: two towns about 90
 * km apart, Springfield (39.80, -89.65) and Shelbyville (39.40, -88.80), whose places carry the
 * cell terms that the camera and device areas are looked up by.
 */
public class OfflineSearchRegionTest {
  static final double[] SPRINGFIELD = {39.80, -89.65};
  static final double[] SHELBYVILLE = {39.40, -88.80};
  // Feature ids of the fixture's places.
  static final String SPRINGFIELD_ID = "0x0:0x1234500001";
  static final String SHELBYVILLE_ID = "0x0:0x12345003e9";
  static final String LAKE_ROAD = "0x0:0x123450044d";
  static final String LAKE_SCHOOL = "0x0:0x123450044f";
  static final String LAKE_FUEL = "0x0:0x1234500450";
  static final String LAKESIDE_INN = "0x0:0x7d0";

  /** A camera 5 km above a point, 1024 by 768 pixels, 13.1 degrees of view. */
  static byte[] camera(double[] at) {
    byte[] location = new Proto().real(1, 5000).real(2, at[1]).real(3, at[0]).build();
    byte[] size = new Proto().number(1, 1024).number(2, 768).build();
    return new Proto()
        .bytes(1, location)
        .bytes(3, size)
        .fixed32(4, Float.floatToIntBits(13.1f))
        .build();
  }

  /** An English context, with the device at {@code device} when given. */
  static byte[] context(double[] device) {
    Proto context = new Proto().text(1, "en-US");
    if (device != null) {
      byte[] latLng =
          new Proto()
              .fixed32(1, (int) Math.round(device[0] * 1e7))
              .fixed32(2, (int) Math.round(device[1] * 1e7))
              .build();
      context.bytes(3, new Proto().bytes(5, latLng).build());
    }
    return context.build();
  }

  private final OfflineSearchNativeImpl natives = new OfflineSearchNativeImpl();
  private Path root;
  private Path downloads;
  private long handle;
  private byte[][] ids;

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(OfflineSearchNativeImpl.nativeInitClass());
  }

  @Before
  public void processTheRegion() throws IOException {
    root = Files.createTempDirectory("search-region");
    downloads = Files.createTempDirectory("search-downloads");
    OfflineSearchNativeImplTest.BackingObject o =
        new OfflineSearchNativeImplTest.BackingObject(
            natives.nativeInitController(
                root.resolve("secure").toString(), root.resolve("bulk").toString()));
    assertEquals(List.of(), o.errors);
    handle = o.handle;
    ids = OfflineSearchNativeImplTest.processRegion(natives, handle, downloads);
    // Stored, not yet served.
    assertEquals(List.of(), ids(search("shelbyville", SPRINGFIELD, null)));
    assertTrue(natives.nativeOnRegionProcessed(handle, OfflineSearchNativeImplTest.utf8("region"), ids) > 0);
  }

  @After
  public void cleanUp() throws IOException {
    natives.nativeDestroyController(handle);
    OfflineSearchNativeImplTest.deleteTrees(root, downloads);
  }

  private WireReader search(String query, double[] camera, double[] device) {
    Proto request = new Proto().text(1, query);
    if (camera != null) {
      request.bytes(2, camera(camera));
    }
    byte[][] reply = natives.nativeSearch(handle, context(device), request.build());
    byte[] response = OfflineSearchNativeImplTest.response(reply);
    assertNull(reply[1]);
    return new WireReader(response);
  }

  /** The feature ids of the places of a search response. */
  private static List<String> ids(WireReader response) {
    List<String> out = new ArrayList<>();
    for (byte[] place : response.messages(1)) {
      out.add(new WireReader(place).string(2, null));
    }
    return out;
  }

  private WireReader suggest(String query, int cursor, double[] camera, double[] device) {
    byte[] request = new Proto().text(1, query).number(2, cursor).bytes(3, camera(camera)).build();
    byte[][] reply = natives.nativeSuggest(handle, context(device), request);
    byte[] response = OfflineSearchNativeImplTest.response(reply);
    assertNull(reply[1]);
    return new WireReader(response).message(1);
  }

  @Test
  public void searchFindsEachTownFromTheOther() {
    assertEquals(SHELBYVILLE_ID, ids(search("shelbyville", SPRINGFIELD, SPRINGFIELD)).get(0));
    assertEquals(SPRINGFIELD_ID, ids(search("springfield", SHELBYVILLE, null)).get(0));
    assertEquals(SPRINGFIELD_ID, ids(search("springfield", null, null)).get(0));
    assertEquals(List.of(), ids(search("qqqq", SPRINGFIELD, SPRINGFIELD)));
  }

  @Test
  public void searchWithCameraAndDeviceAreas() {
    // Everywhere: the three places named "lake".
    List<String> everywhere = ids(search("lake", null, null));
    assertEquals(Set.of(LAKE_ROAD, LAKE_SCHOOL, LAKE_FUEL), new HashSet<>(everywhere));
    // Camera over Springfield, device 150 m from Lake Fuel: it leads.
    List<String> near = ids(search("lake", SPRINGFIELD, SHELBYVILLE));
    assertFalse(near.isEmpty());
    assertEquals(LAKE_FUEL, near.get(0));
    assertTrue(everywhere.containsAll(near));
  }

  @Test
  public void suggestCompletesTheTypedPrefix() {
    // Cursor 3: "lak", which also begins "Lakeside".
    List<byte[]> entries = suggest("lake", 3, SHELBYVILLE, SHELBYVILLE).messages(1);
    assertFalse(entries.isEmpty());
    assertTrue(entries.size() <= 10);
    Set<String> found = new HashSet<>();
    for (byte[] entry : entries) {
      String id = new WireReader(entry).message(2).message(1).string(2, null);
      assertTrue(id, Set.of(LAKE_ROAD, LAKE_SCHOOL, LAKE_FUEL, LAKESIDE_INN).contains(id));
      found.add(id);
    }
    assertTrue(found.toString(), found.contains(LAKESIDE_INN));
  }

  /** Title and address lines of the first place, as "title | line | line". */
  private static String firstCard(WireReader response) {
    List<byte[]> places = response.messages(1);
    if (places.isEmpty()) {
      return "";
    }
    WireReader place = new WireReader(places.get(0));
    StringBuilder card = new StringBuilder(place.string(3, ""));
    for (byte[] line : place.messages(4)) {
      card.append(" | ").append(new String(line, StandardCharsets.UTF_8));
    }
    return card.toString();
  }

  @Test
  public void resultsShowTheirNamesAndAddresses() {
    String[][] cases = {
      {"springfield", "Springfield"},
      {"main street", "Main Street | Springfield"},
      {"central tower", "Central Tower | 12 Main Street | Springfield"},
      // House numbers before and after the street.
      {"5 oak avenue", "5 Oak Avenue"},
      {"oak avenue 5", "5 Oak Avenue"},
      {"20 broadway shelbyville", "20 Broadway | Shelbyville"},
      // Accents folded, either way round.
      {"cafe noel", "Caf\u00e9 No\u00ebl | 120 Elm Street | Springfield"},
      {"CAF\u00c9 NO\u00cbL", "Caf\u00e9 No\u00ebl | 120 Elm Street | Springfield"},
      // A Cyrillic name and its Latin spelling.
      {"\u043f\u0435\u043a\u0430\u0440\u043d\u044f \u0445\u043b\u0435\u0431",
          "\u041f\u0435\u043a\u0430\u0440\u043d\u044f \u0425\u043b\u0435\u0431 | Springfield"},
      {"pekarnya khleb",
          "\u041f\u0435\u043a\u0430\u0440\u043d\u044f \u0425\u043b\u0435\u0431 | Springfield"},
    };
    for (String[] c : cases) {
      assertEquals(c[0], c[1], firstCard(search(c[0], SPRINGFIELD, SPRINGFIELD)));
    }
  }

  /** The display texts of the suggestions. */
  private List<String> suggestionTexts(String query, double[] camera) {
    List<String> out = new ArrayList<>();
    for (byte[] entry : suggest(query, query.length(), camera, camera).messages(1)) {
      out.add(new WireReader(entry).message(1).string(1, null));
    }
    return out;
  }

  @Test
  public void suggestionsReadAsTheirPlaces() {
    // Completion from the first three or four letters.
    for (String typed : new String[] {"spr", "spri", "Spri"}) {
      List<String> texts = suggestionTexts(typed, SPRINGFIELD);
      assertFalse(typed, texts.isEmpty());
      assertEquals(typed, "Springfield", texts.get(0));
    }
    // Three places share the word: three texts, each naming its place.
    List<String> lake = suggestionTexts("lake", SHELBYVILLE);
    assertEquals(lake.toString(), lake.size(), new HashSet<>(lake).size());
    assertTrue(lake.toString(), lake.size() >= 3);
    for (String text : lake) {
      assertTrue(text, text.contains("Lake"));
    }
  }

  /** The place of a place-details reply. */
  private WireReader details(String id, String query) {
    Proto request = new Proto().text(1, id);
    if (query != null) {
      request.text(2, query).bytes(3, camera(SHELBYVILLE));
    }
    byte[][] reply = natives.nativePlaceDetails(handle, context(null), request.build());
    WireReader place = new WireReader(OfflineSearchNativeImplTest.response(reply)).message(1);
    assertNull(reply[1]);
    return place;
  }

  @Test
  public void placeDetailsAndTheRegionGone() {
    assertEquals(SHELBYVILLE_ID, details(SHELBYVILLE_ID, null).string(2, null));
    // Found nowhere: an empty place, whatever the query.
    assertEquals(null, details("0x0:0x999999", "lake").string(2, null));

    natives.nativeDeleteRegion(handle, OfflineSearchNativeImplTest.utf8("region"));
    natives.nativeOnProcessingFinished(handle);
    assertEquals(List.of(), ids(search("lake", SHELBYVILLE, SHELBYVILLE)));
    natives.nativeDeleteResources(handle, ids);
  }
}
