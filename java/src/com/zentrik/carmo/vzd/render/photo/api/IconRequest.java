package com.zentrik.carmo.vzd.render.photo.api;

/** A pending request of IconService, wrapped in its native container. */
public class IconRequest {
  private final long request;
  private long container;

  public IconRequest(long request) {
    this.request = request;
    this.container = IconServiceSwigJNI.new_RequestContainer(request, this);
  }

  public static long getCPtr(IconRequest r) {
    return r == null ? 0 : r.request;
  }

  /** The serialized request; empty once the renderer dropped it. */
  public byte[] rawRequest() {
    return IconServiceSwigJNI.IconRequestContainer_rawRequest(container, this);
  }

  /** Completes with the image (null: the fetch failed); the image passes to native code. */
  public void onComplete(Image image) {
    IconServiceSwigJNI.IconRequestContainer_onCompleteImage(container, this, image == null ? 0 : image.release(), image);
  }

  public synchronized void delete() {
    if (container != 0) {
      IconServiceSwigJNI.delete_IconRequestContainer(container);
      container = 0;
    }
  }
}
