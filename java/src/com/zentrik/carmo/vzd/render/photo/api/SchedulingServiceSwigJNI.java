package com.zentrik.carmo.vzd.render.photo.api;

/** Natives and director up-calls of SchedulingService, and the task container. */
public final class SchedulingServiceSwigJNI {
  private SchedulingServiceSwigJNI() {}

  public static final native long new_SchedulingService();

  public static final native void SchedulingService_director_connect(SchedulingService self, long address, boolean javaOwns, boolean weak);

  public static final native void SchedulingService_change_ownership(SchedulingService self, long address, boolean javaTakes);

  public static final native void delete_SchedulingService(long address);

  public static final native void SchedulingService_scheduleTask(long service, SchedulingService serviceRef, long task, Task taskRef);

  public static final native long new_TaskContainer(long task, Task taskRef);

  public static final native void TaskContainer_run(long container, Task containerRef);

  public static final native void delete_TaskContainer(long container);

  public static void SwigDirector_SchedulingService_scheduleTask(SchedulingService self, long task) {
    self.scheduleTask(new Task(task));
  }

  private static final native void swig_module_init();

  static {
    swig_module_init();
  }
}
