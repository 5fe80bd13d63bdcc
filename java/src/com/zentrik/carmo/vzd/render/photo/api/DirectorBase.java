package com.zentrik.carmo.vzd.render.photo.api;

/**
 * What every director proxy shares: the native address, whether Java owns the native object, and
 * the protocol of deletion and ownership.
 */
public abstract class DirectorBase {
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;

  protected DirectorBase(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  static long addressOf(DirectorBase obj) {
    return obj == null ? 0 : obj.swigCPtr;
  }

  protected long address() {
    return swigCPtr;
  }

  /** Deletes the native object at the address. */
  abstract void deleteNative(long address);

  /** Switches the native side between a weak and a strong reference. */
  abstract void changeOwnershipNative(long address, boolean javaTakes);

  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        deleteNative(swigCPtr);
      }
      swigCPtr = 0;
    }
  }

  /** Called by native code when it destroys the director: forget the address. */
  protected void swigDirectorDisconnect() {
    swigCMemOwn = false;
    delete();
  }

  public void swigReleaseOwnership() {
    swigCMemOwn = false;
    changeOwnershipNative(swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    changeOwnershipNative(swigCPtr, true);
  }
}
