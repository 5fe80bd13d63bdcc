package com.zentrik.carmo.vzd.render.photo.api;

/** The serialized message of a text request. */
public final class Text {
  private final byte[] bytes;

  public Text(byte[] bytes) {
    this.bytes = bytes;
  }

  public byte[] toByteArray() {
    return bytes;
  }
}
