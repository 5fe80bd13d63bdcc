package com.zentrik.carmo.vzd.render.photo.api;

/** Base class of Java implementations of SchedulingService. */
public class SchedulingService extends DirectorBase {
  protected SchedulingService(long cPtr, boolean cMemoryOwn) {
    super(cPtr, cMemoryOwn);
  }

  public SchedulingService() {
    this(SchedulingServiceSwigJNI.new_SchedulingService(), true);
    SchedulingServiceSwigJNI.SchedulingService_director_connect(this, address(), true, true);
  }

  public static long getCPtr(SchedulingService obj) {
    return addressOf(obj);
  }

  @Override
  void deleteNative(long address) {
    SchedulingServiceSwigJNI.delete_SchedulingService(address);
  }

  @Override
  void changeOwnershipNative(long address, boolean javaTakes) {
    SchedulingServiceSwigJNI.SchedulingService_change_ownership(this, address, javaTakes);
  }

  public void scheduleTask(Task task) {
    SchedulingServiceSwigJNI.SchedulingService_scheduleTask(address(), this, Task.getCPtr(task), task);
  }
}
