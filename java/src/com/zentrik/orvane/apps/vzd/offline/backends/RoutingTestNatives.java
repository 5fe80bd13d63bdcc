package com.zentrik.orvane.apps.vzd.offline.backends;

/**
 * Test-only natives (library "vzd_routing_test_natives") for the routing controllers' Java tests:
 * a fake waypoint resolver to hand to the routing controller in place of the search service, a
 * writer of small road graphs into a controller's roots, and serialized road-graph tiles.
 */
public final class RoutingTestNatives {
  private RoutingTestNatives() {}

  static {
    System.loadLibrary("vzd_routing_test_natives");
  }

  /**
   * A resolver that answers every waypoint query with its own position; each waypoint gets one
   * access point there. Freed by deleteFakeWaypointResolver.
   */
  public static native long newFakeWaypointResolver();

  public static native void deleteFakeWaypointResolver(long resolver);

  /** How many waypoint queries the resolver has answered. */
  public static native int resolvedWaypointCount(long resolver);

  /**
   * Writes dataset `version` (tiled at level 10) into the roots and commits it: cell (512, 511)
   * holds a one-way chain of `segments` roads along latitude 0.1 from longitude 0.1, 0.001 degree
   * each, in region "region". Null on success, else the failure's text.
   */
  public static native String writeTestGraph(
      String firstRoot, String secondRoot, int version, int segments);

  /**
   * Writes dataset `version` as writeTestGraph does, with a chain of 48 roads that carry names and
   * maneuvers: Main Street (segments 0 to 3), a right turn onto Oak Avenue (4 to 9), a ramp on
   * the right (10, 11) merging onto A1 (12 to 39), the exit on the right (40, 41), then the second
   * exit of a roundabout onto Elm Road (42 to 47). Null on success, else the failure's text.
   */
  public static native String writeGuidanceTestGraph(
      String firstRoot, String secondRoot, int version);

  /**
   * A serialized directions request from (0.1, fromLng) to (0.1, toLng), in degrees, for driving.
   */
  public static native byte[] chainRequest(double fromLng, double toLng);

  /**
   * A serialized routiles tile, unencoded: cell (x, y) of level 10 with `blocks` routiles of one
   * node each, and the routile metadata of dataset `version` (tiled at level 10).
   */
  public static native byte[] routilesTile(int version, int x, int y, int blocks);
}
