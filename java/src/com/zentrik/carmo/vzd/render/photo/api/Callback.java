package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of Callback. */
public class Callback extends DirectorBase {
  protected Callback(long cPtr, boolean cMemoryOwn) {
    super(cPtr, cMemoryOwn);
  }

  public Callback() {
    this(RendererSwigJNI.new_Callback(), true);
    RendererSwigJNI.Callback_director_connect(this, address(), true, true);
  }

  public static long getCPtr(Callback obj) {
    return addressOf(obj);
  }

  @Override
  void deleteNative(long address) {
    RendererSwigJNI.delete_Callback(address);
  }

  @Override
  void changeOwnershipNative(long address, boolean javaTakes) {
    RendererSwigJNI.Callback_change_ownership(this, address, javaTakes);
  }

  public void onComplete(int status, PhotoHandle handle) {
    if (getClass() == Callback.class) {
      RendererSwigJNI.Callback_onComplete(address(), this, status, PhotoHandle.getCPtr(handle), handle);
    } else {
      RendererSwigJNI.Callback_onCompleteSwigExplicitCallback(address(), this, status, PhotoHandle.getCPtr(handle), handle);
    }
  }
}
