package com.zentrik.carmo.vzd.render.photo.api;

/** A pending request of TextService, wrapped in its native container. */
public class TextRequest {
  private final long request;
  private long container;

  public TextRequest(long request) {
    this.request = request;
    this.container = TextServiceSwigJNI.new_RequestContainer(request, this);
  }

  public static long getCPtr(TextRequest r) {
    return r == null ? 0 : r.request;
  }

  /** The serialized request; empty once the renderer dropped it. */
  public byte[] rawRequest() {
    return TextServiceSwigJNI.TextRequestContainer_rawRequest(container, this);
  }

  /** Completes with the image (null: the fetch failed); the image passes to native code. */
  public void onComplete(Image image) {
    TextServiceSwigJNI.TextRequestContainer_onCompleteImage(container, this, image == null ? 0 : image.release(), image);
  }

  public synchronized void delete() {
    if (container != 0) {
      TextServiceSwigJNI.delete_TextRequestContainer(container);
      container = 0;
    }
  }
}
