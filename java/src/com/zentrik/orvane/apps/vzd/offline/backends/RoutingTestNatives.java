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
   * Writes dataset `version` with one cell (x, y) of `nodes` nodes in a chain into the roots and
   * commits it; null on success, else the failure's text.
   */
  public static native String writeTestGraph(
      String firstRoot, String secondRoot, int version, int x, int y, int nodes);

  /** A serialized routiles tile of cell (x, y, level 10) with `blocks` routiles, unencoded. */
  public static native byte[] routilesTile(int x, int y, int blocks);
}
