package com.zentrik.carmo.vzd.render.photo.api;

/** A pending request of ConnectivityService, wrapped in its native container. */
public class ConnectivityRequest {
  private final long request;
  private long container;

  public ConnectivityRequest(long request) {
    this.request = request;
    this.container = ConnectivityServiceSwigJNI.new_RequestContainer(request, this);
  }

  public static long getCPtr(ConnectivityRequest r) {
    return r == null ? 0 : r.request;
  }

  /** The serialized request; empty once the renderer dropped it. */
  public byte[] rawRequest() {
    return ConnectivityServiceSwigJNI.ConnectivityRequestContainer_rawRequest(container, this);
  }

  /** Completes with a serialized response (null: the fetch failed). */
  public void onComplete(byte[] response) {
    ConnectivityServiceSwigJNI.ConnectivityRequestContainer_onCompleteOriginal(container, this, response);
  }

  public synchronized void delete() {
    if (container != 0) {
      ConnectivityServiceSwigJNI.delete_ConnectivityRequestContainer(container);
      container = 0;
    }
  }
}
