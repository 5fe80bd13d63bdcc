package com.zentrik.carmo.vzd.render.photo.api;

/** The serialized message of a connectivity request. */
public final class AreaConnectivityRequest {
  private final byte[] bytes;

  public AreaConnectivityRequest(byte[] bytes) {
    this.bytes = bytes;
  }

  public byte[] toByteArray() {
    return bytes;
  }
}
