package com.zentrik.orvane.apps.vzd.offline.backends;

/**
 * Test-only natives (library "vzd_search_test_natives") for the offline search Java tests:
 * downloaded search resources of format version 5 written as files, with their verification info.
 * Each result holds, per download, three arrays: the resource id, the file path (UTF-8) and the
 * verification info to hand to nativeProcessResourceFile.
 */
public final class SearchTestNatives {
  private SearchTestNatives() {}

  static {
    System.loadLibrary("vzd_search_test_natives");
  }

  /** A shard descriptor download named {@code id} in {@code dir}. */
  public static native byte[][] writeShardDownload(String dir, String id);

  /**
   * The region fixture's downloads in {@code dir}: per shard s ("shard0", "shard1") its index
   * "shard<s>-index", its feature-source tiles "shard<s>-tile<t>" and its descriptor "shard<s>".
   * Null when the fixture cannot be written.
   */
  public static native byte[][] writeRegionDownloads(String dir);
}
