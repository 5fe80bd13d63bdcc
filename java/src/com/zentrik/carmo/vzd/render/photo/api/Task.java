package com.zentrik.carmo.vzd.render.photo.api;

/** A task of the renderer, wrapped in its native container. */
public class Task {
  private final long task;
  private long container;

  public Task(long task) {
    this.task = task;
    this.container = SchedulingServiceSwigJNI.new_TaskContainer(task, this);
  }

  public static long getCPtr(Task t) {
    return t == null ? 0 : t.task;
  }

  /** Runs the task if the renderer still has it. */
  public void run() {
    SchedulingServiceSwigJNI.TaskContainer_run(container, this);
  }

  /** Releases the container, and with it a task that is not retained. */
  public synchronized void delete() {
    if (container != 0) {
      SchedulingServiceSwigJNI.delete_TaskContainer(container);
      container = 0;
    }
  }
}
