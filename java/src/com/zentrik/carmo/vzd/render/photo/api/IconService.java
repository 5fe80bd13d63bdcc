package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of IconService. */
public class IconService extends DirectorBase {
  protected IconService(long cPtr, boolean cMemoryOwn) {
    super(cPtr, cMemoryOwn);
  }

  public IconService() {
    this(IconServiceSwigJNI.new_Service(), true);
    IconServiceSwigJNI.IconService_director_connect(this, address(), true, true);
  }

  public static long getCPtr(IconService obj) {
    return addressOf(obj);
  }

  @Override
  void deleteNative(long address) {
    IconServiceSwigJNI.delete_IconService(address);
  }

  @Override
  void changeOwnershipNative(long address, boolean javaTakes) {
    IconServiceSwigJNI.IconService_change_ownership(this, address, javaTakes);
  }

  public void request(IconRequest request) {
    IconServiceSwigJNI.IconService_request(address(), this, IconRequest.getCPtr(request), request);
  }

  public void cancel(IconSource request) {
    IconServiceSwigJNI.IconService_cancel(address(), this, request.toByteArray());
  }
}
