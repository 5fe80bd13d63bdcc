package com.zentrik.carmo.vzd.render.photo.api;

/** A pending request of TileService, wrapped in its native container. */
public class TileRequest {
  private final long request;
  private long container;

  public TileRequest(long request) {
    this.request = request;
    this.container = TileServiceSwigJNI.new_RequestContainer(request, this);
  }

  public static long getCPtr(TileRequest r) {
    return r == null ? 0 : r.request;
  }

  /** The serialized request; empty once the renderer dropped it. */
  public byte[] rawRequest() {
    return TileServiceSwigJNI.TileRequestContainer_rawRequest(container, this);
  }

  /** Completes with the image (null: the fetch failed); the image passes to native code. */
  public void onComplete(Image image) {
    TileServiceSwigJNI.TileRequestContainer_onCompleteImage(container, this, image == null ? 0 : image.release(), image);
  }

  public synchronized void delete() {
    if (container != 0) {
      TileServiceSwigJNI.delete_TileRequestContainer(container);
      container = 0;
    }
  }
}
