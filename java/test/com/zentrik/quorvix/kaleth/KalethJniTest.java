package com.zentrik.quorvix.kaleth;

import static org.junit.Assert.assertEquals;

import org.junit.BeforeClass;
import org.junit.Test;

public class KalethJniTest {
  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
  }

  @Test
  public void everyEntryPointCanBeCalledAndDoesNothing() {
    KalethJni.start();
    long scope = KalethJni.scopeBegin("scope");
    long task = KalethJni.taskBegin("task");
    long job = KalethJni.jobBegin("job");
    long marker = KalethJni.newMarker("marker");
    assertEquals(0L, scope);
    assertEquals(0L, task);
    assertEquals(0L, job);
    assertEquals(0L, marker);
    KalethJni.event("event");
    KalethJni.error(null);
    KalethJni.jobEnd(job);
    KalethJni.taskEnd(-5);
    KalethJni.scopeEnd(scope);
    KalethJni.stop();
    // Repeated and unbalanced calls are as harmless.
    KalethJni.stop();
    KalethJni.scopeEnd(123);
    // Ids at the ends of long are not read either.
    for (long id : new long[] {Long.MIN_VALUE, Long.MAX_VALUE}) {
      KalethJni.scopeEnd(id);
      KalethJni.taskEnd(id);
      KalethJni.jobEnd(id);
    }
    assertEquals(0L, KalethJni.scopeBegin(null));
  }
}
