package com.zentrik.carmo.vzd.render.photo.api;

/** The serialized message of an icon request. */
public final class IconSource {
  private final byte[] bytes;

  public IconSource(byte[] bytes) {
    this.bytes = bytes;
  }

  public byte[] toByteArray() {
    return bytes;
  }
}
