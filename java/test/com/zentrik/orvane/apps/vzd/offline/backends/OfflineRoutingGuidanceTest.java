package com.zentrik.orvane.apps.vzd.offline.backends;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;

import com.zentrik.orvane.testing.WireReader;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * Directions over a small road network with a turn, a ramp, a merge, an exit and a roundabout,
 * asked through the routing controller's JNI class in English and in German: the steps, their
 * instruction texts and their spoken guidance.
 */
public class OfflineRoutingGuidanceTest {
  private static final int DATASET = 7;

  private Path root;
  private long resolver;
  private OfflineRoutingControllerImpl controller;

  @BeforeClass
  public static void load() {
    OfflineRoutingControllerImplTest.load();
  }

  @Before
  public void setUp() throws IOException {
    root = Files.createTempDirectory("guidance");
    String first = Files.createDirectories(root.resolve("first")).toString();
    String second = Files.createDirectories(root.resolve("second")).toString();
    resolver = RoutingTestNatives.newFakeWaypointResolver();
    assertNull(RoutingTestNatives.writeGuidanceTestGraph(first, second, DATASET));
    controller = new OfflineRoutingControllerImpl(first, second, resolver);
    assertFalse(controller.performExpensiveInitialization());
  }

  @After
  public void cleanUp() throws IOException {
    if (controller != null) {
      controller.destroy();
    }
    RoutingTestNatives.deleteFakeWaypointResolver(resolver);
    try (Stream<Path> walk = Files.walk(root)) {
      walk.sorted((p, q) -> q.compareTo(p)).forEach(p -> p.toFile().delete());
    }
  }

  /** A request context whose language tag is `locale`. */
  private static byte[] context(String locale) {
    byte[] tag = locale.getBytes(StandardCharsets.UTF_8);
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    out.write(0x0a);
    out.write(tag.length);
    out.writeBytes(tag);
    return out.toByteArray();
  }

  /** The steps of the response's one trip, path and step group. */
  private List<WireReader> stepsOf(String locale) {
    byte[] response =
        controller.getDirections(context(locale), RoutingTestNatives.chainRequest(0.1005, 0.1475));
    WireReader directions = new WireReader(response).message(1).message(1);
    assertEquals(0, directions.varint(4, 0));
    List<WireReader> trips = directions.readers(2);
    assertEquals(1, trips.size());
    List<WireReader> paths = trips.get(0).readers(2);
    assertEquals(1, paths.size());
    List<WireReader> groups = paths.get(0).readers(2);
    assertEquals(1, groups.size());
    return groups.get(0).readers(2);
  }

  /**
   * "kind distance/time", then "@offset", " #maneuver code", "+" when combined and the quoted
   * text, each when present.
   */
  private static List<String> eventsOf(WireReader step) {
    List<String> out = new ArrayList<>();
    for (WireReader e : step.readers(15)) {
      StringBuilder s = new StringBuilder();
      s.append(e.varint(1, 0)).append(' ').append(e.varint(4, 0));
      s.append('/').append(e.varint(3, 0));
      if (e.has(2)) {
        s.append('@').append(e.varints(2, true).get(0));
      }
      if (e.has(8)) {
        s.append(" #").append(e.varint(8, 0));
      }
      if (e.varint(5, 0) != 0) {
        s.append('+');
      }
      if (e.has(6)) {
        s.append(" \"").append(e.string(6)).append('"');
      }
      out.add(s.toString());
    }
    return out;
  }

  private static String textOf(WireReader step) {
    List<WireReader> components = step.message(1).readers(15);
    return components.isEmpty() ? "" : components.get(0).message(2).string(1);
  }

  // Maneuver, meters and first polyline point of every step.
  private static final long[][] STEPS = {
    {1, 389, 0}, {3, 667, 4}, {5, 222, 10}, {8, 3113, 12}, {6, 222, 40}, {11, 612, 42}, {30, 0, 48}
  };

  // The events of every step; {combined}, {continue}, {exit}, {approach} and {arrival} stand for
  // the texts of the language. The short steps silence the continue announcements before them
  // and move the next prepare there; the ramp and the merge are announced together; the exit
  // after more than 2.6 km gets an early prepare 2.4 km before it.
  private static final String[][] EVENTS = {
    {"1 100/10 #3", "2 99/0@100 \"\""},
    {"0 388/30 #12", "1 100/10 #12", "2 99/0@100 \"\""},
    {"0 666/30 #18", "1 100/10 #18+ \"{combined}\"", "2 99/0@100 \"\""},
    {"2 99/0@100 \"{continue}\""},
    {"0 200/30@-2400 #21", "0 200/30 #21", "1 100/10 #21 \"{exit}\"", "2 99/0@100 \"\""},
    {"0 221/30 #28", "2 99/0@100 \"\""},
    {"0 611/30 \"{approach}\"", "1 60/0 \"{arrival}\""},
  };

  private void checkDirections(String locale, String[] texts, Map<String, String> spoken) {
    List<WireReader> steps = stepsOf(locale);
    assertEquals(STEPS.length, steps.size());
    for (int i = 0; i < STEPS.length; i++) {
      WireReader step = steps.get(i);
      String at = locale + " step " + i;
      assertEquals(at, STEPS[i][0], step.varint(7, 0));
      assertEquals(at, STEPS[i][1], step.message(1).message(3).varint(1, 0));
      assertEquals(at, STEPS[i][2], step.varint(16, 0));
      assertEquals(at, texts[i], textOf(step));
      List<String> expected = new ArrayList<>();
      for (String e : EVENTS[i]) {
        for (Map.Entry<String, String> t : spoken.entrySet()) {
          e = e.replace("{" + t.getKey() + "}", t.getValue());
        }
        expected.add(e);
      }
      assertEquals(at, expected, eventsOf(step));
    }
  }

  @Test
  public void englishDirections() {
    checkDirections(
        "en",
        new String[] {
          "Head east on Main Street",
          "Turn right onto Oak Avenue",
          "Take the ramp to A1",
          "Merge onto A1",
          "Take the exit toward Elm Road",
          "At the roundabout, take the 2nd exit onto Elm Road",
          ""
        },
        Map.of(
            "combined", "Take the ramp to A1, then Merge onto A1",
            "continue", "Continue on A1 for 3 kilometers",
            "exit", "Take the exit toward Elm Road",
            "approach", "You will arrive at your destination",
            "arrival", "You have arrived"));
  }

  @Test
  public void germanDirectionsFromTheBuiltInCatalog() {
    checkDirections(
        "de",
        new String[] {
          "Auf Main Street nach Osten fahren",
          "Rechts abbiegen auf Oak Avenue",
          "Die Auffahrt Richtung A1 nehmen",
          "Auf A1 auffahren",
          "Die Ausfahrt Richtung Elm Road nehmen",
          "Im Kreisverkehr die zweite Ausfahrt auf Elm Road nehmen",
          ""
        },
        Map.of(
            "combined", "Die Auffahrt Richtung A1 nehmen, dann Auf A1 auffahren",
            "continue", "3 Kilometer weiter auf A1",
            "exit", "Die Ausfahrt Richtung Elm Road nehmen",
            "approach", "Sie erreichen Ihr Ziel",
            "arrival", "Sie haben Ihr Ziel erreicht"));
  }
}
