package com.zentrik.carmo.vzd.render.photo.api;

/** The platform context of the up-call benchmark: it hands out one tile service. */
public class BenchPlatformContext extends PlatformContext {
  /** Loads the library for the classes of this class loader. */
  public static void loadLibrary() {
    System.loadLibrary("vzd-jni");
  }

  private final TileService tiles = new TileService();

  @Override
  public TileService getTileService() {
    return tiles;
  }
}
