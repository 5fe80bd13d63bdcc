package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of SchedulingService. */
public class SchedulingService {
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;

  protected SchedulingService(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  public SchedulingService() {
    this(SchedulingServiceSwigJNI.new_SchedulingService(), true);
    SchedulingServiceSwigJNI.SchedulingService_director_connect(this, swigCPtr, true, true);
  }

  public static long getCPtr(SchedulingService obj) {
    return obj == null ? 0 : obj.swigCPtr;
  }

  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        SchedulingServiceSwigJNI.delete_SchedulingService(swigCPtr);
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
    SchedulingServiceSwigJNI.SchedulingService_change_ownership(this, swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    SchedulingServiceSwigJNI.SchedulingService_change_ownership(this, swigCPtr, true);
  }

  public void scheduleTask(Task task) {
    SchedulingServiceSwigJNI.SchedulingService_scheduleTask(swigCPtr, this, Task.getCPtr(task), task);
  }
}
