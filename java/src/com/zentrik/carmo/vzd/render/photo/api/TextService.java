package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of TextService. */
public class TextService extends DirectorBase {
  protected TextService(long cPtr, boolean cMemoryOwn) {
    super(cPtr, cMemoryOwn);
  }

  public TextService() {
    this(TextServiceSwigJNI.new_Service(), true);
    TextServiceSwigJNI.TextService_director_connect(this, address(), true, true);
  }

  public static long getCPtr(TextService obj) {
    return addressOf(obj);
  }

  @Override
  void deleteNative(long address) {
    TextServiceSwigJNI.delete_TextService(address);
  }

  @Override
  void changeOwnershipNative(long address, boolean javaTakes) {
    TextServiceSwigJNI.TextService_change_ownership(this, address, javaTakes);
  }

  public void request(TextRequest request) {
    TextServiceSwigJNI.TextService_request(address(), this, TextRequest.getCPtr(request), request);
  }

  public void cancel(Text request) {
    TextServiceSwigJNI.TextService_cancel(address(), this, request.toByteArray());
  }
}
