package com.zentrik.carmo.vzd.render.photo.api;

/** The serialized message of a tile request. */
public final class Tile {
  private final byte[] bytes;

  public Tile(byte[] bytes) {
    this.bytes = bytes;
  }

  public byte[] toByteArray() {
    return bytes;
  }
}
