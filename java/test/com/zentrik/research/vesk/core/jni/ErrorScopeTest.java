package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.util.ArrayList;
import java.util.List;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

/** Engine failures inside a native reach its Java caller once, after the native returns. */
public class ErrorScopeTest {
  @BeforeClass
  public static void load() {
    EngineJniProbe.load();
  }

  @Before
  public void forgetEarlierLogs() {
    EngineJniProbe.takeLogs();
  }

  private static RuntimeException thrownBy(Runnable call) {
    try {
      call.run();
    } catch (RuntimeException e) {
      return e;
    }
    throw new AssertionError("no exception reached the caller");
  }

  @Test
  public void failedChecksReachTheCallerAsOneExitException() {
    RuntimeException e = thrownBy(() -> EngineJniProbe.failChecks(2));
    assertSame(RuntimeException.class, e.getClass());
    assertEquals("exit", e.getMessage());
    List<String> logs = EngineJniProbe.logs();
    assertEquals(logs.toString(), 2, count(logs, "] expected i < 0 in "));
    // The second failure is only logged.
    assertEquals(logs.toString(), 1, count(logs, "Host exception \"exit\" dropped"));
    // A native without failures raises nothing.
    EngineJniProbe.failChecks(0);
  }

  @Test
  public void aParseFailureArrivesOnceWithItsOwnText() {
    RuntimeException e =
        thrownBy(() -> EngineJniProbe.parseCommandThenFailCheck(new byte[] {(byte) 0xff}));
    assertEquals("Failed to parse Command proto", e.getMessage());
    // The check failing after it only logs.
    assertEquals(1, EngineJniProbe.logsContaining("] expected parsed in ").size());
    assertTrue(EngineJniProbe.parseCommandThenFailCheck(new byte[0]));
  }

  @Test
  public void aHostCallbackAfterAFailedCheckStillRuns() {
    List<Integer> rates = new ArrayList<>();
    HostControllerImpl host =
        new HostControllerImpl(
            new HostControllerImpl.Callbacks() {
              @Override
              public void setTargetFPS(int fps) {
                rates.add(fps);
              }
            });
    long controller = EngineJniProbe.newController(host, "");
    try {
      RuntimeException e = thrownBy(() -> EngineJniProbe.failCheckThenSetTargetFps(controller, 30));
      assertEquals("exit", e.getMessage());
      assertEquals(List.of(30), rates);
    } finally {
      EngineJniProbe.freeController(controller);
    }
  }

  @Test
  public void theFirstUndoStateExceptionReachesTheCallerAfterTheCallbacksThatFollow() {
    List<String> calls = new ArrayList<>();
    HostControllerImpl host =
        new HostControllerImpl(
            new HostControllerImpl.Callbacks() {
              @Override
              public void handleUndoRedoStateChanged(boolean canUndo, boolean canRedo) {
                calls.add("undo " + canUndo);
                throw new IllegalStateException("undo " + canUndo);
              }

              @Override
              public void setTargetFPS(int fps) {
                calls.add("fps " + fps);
              }
            });
    long controller = EngineJniProbe.newController(host, "");
    try {
      RuntimeException e = thrownBy(() -> EngineJniProbe.undoRedoTwiceThenFailCheck(controller));
      assertSame(IllegalStateException.class, e.getClass());
      assertEquals("undo true", e.getMessage());
      assertEquals(List.of("undo true", "undo false", "fps 12"), calls);
      List<String> logs = EngineJniProbe.logs();
      assertEquals(logs.toString(), 1, count(logs, "Host exception dropped"));
      assertEquals(logs.toString(), 1, count(logs, "Not raising \"exit\""));
    } finally {
      EngineJniProbe.freeController(controller);
    }
  }

  @Test
  public void aFailureOnAThreadWithoutScopeIsOnlyLogged() {
    EngineJniProbe.failCheckOnWorkerThread();
    List<String> logs = EngineJniProbe.logs();
    assertEquals(logs.toString(), 1, count(logs, "] expected 1 + 1 == 3 in "));
    assertEquals(logs.toString(), 1, count(logs, "exit called outside a native call"));
  }

  @Test
  public void nestedScopesRaiseTheFirstMessageOnceWhenTheOutermostCloses() {
    RuntimeException e = thrownBy(() -> EngineJniProbe.raiseInNestedScopes("inner", "outer"));
    assertEquals("inner", e.getMessage());
    assertNull(e.getCause());
  }

  @Test
  public void withoutAScopeTheExceptionIsRaisedAtOnce() {
    try {
      EngineJniProbe.raiseWithoutScope("raised now \u00e9");
      fail("not raised");
    } catch (RuntimeException e) {
      assertEquals("raised now \u00e9", e.getMessage());
    }
  }

  private static int count(List<String> logs, String part) {
    int n = 0;
    for (String line : logs) {
      if (line.contains(part)) {
        n++;
      }
    }
    return n;
  }
}
