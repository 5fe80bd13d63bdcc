package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of PlatformContext. */
public class PlatformContext {
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;

  protected PlatformContext(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  public PlatformContext() {
    this(PlatformContextSwigJNI.new_PlatformContext(), true);
    PlatformContextSwigJNI.PlatformContext_director_connect(this, swigCPtr, true, true);
  }

  public static long getCPtr(PlatformContext obj) {
    return obj == null ? 0 : obj.swigCPtr;
  }

  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        PlatformContextSwigJNI.delete_PlatformContext(swigCPtr);
      }
      swigCPtr = 0;
    }
  }

  protected void swigDirectorDisconnect() {
    swigCMemOwn = false;
    delete();
  }

  public void swigReleaseOwnership() {
    swigCMemOwn = false;
    PlatformContextSwigJNI.PlatformContext_change_ownership(this, swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    PlatformContextSwigJNI.PlatformContext_change_ownership(this, swigCPtr, true);
  }

  public SchedulingService getSchedulingService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getSchedulingService(swigCPtr, this)
        : PlatformContextSwigJNI.PlatformContext_getSchedulingServiceSwigExplicitPlatformContext(swigCPtr, this);
    return address == 0 ? null : new SchedulingService(address, false);
  }

  public TextService getTextService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getTextService(swigCPtr, this)
        : PlatformContextSwigJNI.PlatformContext_getTextServiceSwigExplicitPlatformContext(swigCPtr, this);
    return address == 0 ? null : new TextService(address, false);
  }

  public TileService getTileService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getTileService(swigCPtr, this)
        : PlatformContextSwigJNI.PlatformContext_getTileServiceSwigExplicitPlatformContext(swigCPtr, this);
    return address == 0 ? null : new TileService(address, false);
  }

  public IconService getIconService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getIconService(swigCPtr, this)
        : PlatformContextSwigJNI.PlatformContext_getIconServiceSwigExplicitPlatformContext(swigCPtr, this);
    return address == 0 ? null : new IconService(address, false);
  }

  public ConnectivityService getConnectivityService() {
    long address = getClass() == PlatformContext.class
        ? PlatformContextSwigJNI.PlatformContext_getConnectivityService(swigCPtr, this)
        : PlatformContextSwigJNI.PlatformContext_getConnectivityServiceSwigExplicitPlatformContext(swigCPtr, this);
    return address == 0 ? null : new ConnectivityService(address, false);
  }

}
