package com.zentrik.orvane.apps.vzd.carmoactivity.instant;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import org.junit.BeforeClass;
import org.junit.Test;

public class TimelineWrapperJniTest {
  private static final long TEN = 1_700_042_400_000_000L;
  private static final long MINUTE = 60_000_000L;

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(TimelineWrapper.nativeInitClass());
  }

  @Test
  public void editCutsTheVisitAndPassesTheCheckinOn() {
    long t = TimelineWrapper.nativeCreateTimeline();
    TimelineWrapper.nativeInsertInferredPlaceVisit(t, 1, TEN, TEN + 60 * MINUTE, 7, 8, false, 0);
    TimelineWrapper.nativeInsertInferredPlaceVisit(
        t, 3, TEN + 70 * MINUTE, TEN + 80 * MINUTE, 9, 9, false, TEN + 75 * MINUTE);
    TimelineWrapper.nativeInsertPlaceVisitUserEdit(
        t, 2, TEN + 30 * MINUTE, TEN + 120 * MINUTE, 5, false, 9, 9, false, true, 0);
    TimelineWrapper.nativeInsertInferredActivitySegment(t, 4, TEN + 120 * MINUTE, TEN + 130 * MINUTE, true);
    long items = TimelineWrapper.nativeExtractItems(t);
    assertEquals(3, TimelineWrapper.nativeGetItemsCount(items));
    assertEquals(1, TimelineWrapper.nativeGetItemId(items, 0));
    assertEquals(TEN + 30 * MINUTE, TimelineWrapper.nativeGetItemEndMicros(items, 0));
    assertFalse(TimelineWrapper.nativeGetItemIsConfirmed(items, 0));
    assertEquals(2, TimelineWrapper.nativeGetItemId(items, 1));
    assertEquals(TEN + 30 * MINUTE, TimelineWrapper.nativeGetItemStartMicros(items, 1));
    assertEquals(TEN + 75 * MINUTE, TimelineWrapper.nativeGetItemCheckinTimeMicros(items, 1));
    assertTrue(TimelineWrapper.nativeGetItemIsConfirmed(items, 1));
    assertTrue(TimelineWrapper.nativeGetItemIsOngoing(items, 1));
    assertEquals(4, TimelineWrapper.nativeGetItemId(items, 2));
    assertTrue(TimelineWrapper.nativeGetItemIsOngoing(items, 2));
    assertEquals(0, TimelineWrapper.nativeGetItemCheckinTimeMicros(items, 2));
    for (int bad : new int[] {3, -1}) {
      try {
        TimelineWrapper.nativeGetItemId(items, bad);
        fail("item index " + bad);
      } catch (ArrayIndexOutOfBoundsException expected) {
      }
    }
    assertEquals(0, TimelineWrapper.nativeDestroyItems(items));
    long again = TimelineWrapper.nativeExtractItems(t);
    assertEquals(0, TimelineWrapper.nativeGetItemsCount(again));
    TimelineWrapper.nativeDestroyItems(again);
    TimelineWrapper.nativeDestroyTimeline(t);
    TimelineWrapper.nativeDestroyTimeline(0);
  }

  @Test
  public void segmentEditFlagAbsorbs() {
    long t = TimelineWrapper.nativeCreateTimeline();
    TimelineWrapper.nativeInsertInferredActivitySegment(t, 1, TEN + 10 * MINUTE, TEN + 70 * MINUTE, false);
    TimelineWrapper.nativeInsertActivitySegmentUserEdit(t, 2, TEN, TEN + 20 * MINUTE, 1, true);
    long items = TimelineWrapper.nativeExtractItems(t);
    assertEquals(1, TimelineWrapper.nativeGetItemsCount(items));
    assertEquals(TEN + 70 * MINUTE, TimelineWrapper.nativeGetItemEndMicros(items, 0));
    assertTrue(TimelineWrapper.nativeGetItemIsOngoing(items, 0));
    TimelineWrapper.nativeDestroyItems(items);
    TimelineWrapper.nativeDestroyTimeline(t);
  }

  private static final long MIN = Long.MIN_VALUE;
  private static final long MAX = Long.MAX_VALUE;

  /** Inserts {kind, start, end, check-in or edit time, place} rows, extracts and reads back. */
  private static long[][] build(long[][] rows) {
    long t = TimelineWrapper.nativeCreateTimeline();
    int id = Integer.MIN_VALUE;
    for (long[] r : rows) {
      switch ((int) r[0]) {
        case 1:
          TimelineWrapper.nativeInsertInferredPlaceVisit(
              t, id++, r[1], r[2], r[4], r[4], false, r[3]);
          break;
        case 2:
          TimelineWrapper.nativeInsertPlaceVisitUserEdit(
              t, id++, r[1], r[2], MAX, false, r[4], r[4], true, false, r[3]);
          break;
        case 4:
          TimelineWrapper.nativeInsertInferredActivitySegment(t, id++, r[1], r[2], false);
          break;
        default:
          TimelineWrapper.nativeInsertActivitySegmentUserEdit(t, id++, r[1], r[2], r[3], true);
      }
    }
    long items = TimelineWrapper.nativeExtractItems(t);
    long[][] out = new long[TimelineWrapper.nativeGetItemsCount(items)][];
    for (int i = 0; i < out.length; ++i) {
      out[i] = new long[] {
        TimelineWrapper.nativeGetItemId(items, i),
        TimelineWrapper.nativeGetItemStartMicros(items, i),
        TimelineWrapper.nativeGetItemEndMicros(items, i),
        TimelineWrapper.nativeGetItemCheckinTimeMicros(items, i)
      };
    }
    for (int bad : new int[] {Integer.MIN_VALUE, -1, out.length, Integer.MAX_VALUE}) {
      try {
        TimelineWrapper.nativeGetItemEndMicros(items, bad);
        fail("item index " + bad);
      } catch (ArrayIndexOutOfBoundsException expected) {
      }
    }
    TimelineWrapper.nativeDestroyItems(items);
    TimelineWrapper.nativeDestroyTimeline(t);
    return out;
  }

  @Test
  public void timesAtTheEndsOfLongKeepTheirValues() {
    final long first = Integer.MIN_VALUE;
    final long place = 7;
    Object[][] cases = {
      // A whole-range visit, kept with its own check-in.
      {new long[][] {{1, MIN, MAX, MAX, place}}, new long[][] {{first, MIN, MAX, MAX}}},
      // Items that end before they start are too short.
      {new long[][] {{1, MAX, MIN, 0, place}}, new long[][] {}},
      {new long[][] {{2, MAX, MIN, MIN, place}}, new long[][] {}},
      {new long[][] {{2, MIN, MAX, MIN + 1, place}}, new long[][] {{first, MIN, MAX, MIN + 1}}},
      {new long[][] {{4, MIN, MAX, 0, 0}}, new long[][] {{first, MIN, MAX, 0}}},
      // A segment edit needs a minute, also at the end of time.
      {new long[][] {{5, MAX - 59_999_999L, MAX, MAX, 0}}, new long[][] {}},
      {new long[][] {{5, MAX - 60_000_000L, MAX, MIN, 0}},
       new long[][] {{first, MAX - 60_000_000L, MAX, 0}}},
      {new long[][] {{4, MIN, MAX, 0, 0}, {5, 0, 60_000_000L, 0, 0}},
       new long[][] {{first, MIN, 0, 0}, {first + 1, 0, MAX, 0}}},
      // Places keep their low 32 bits: Long.MIN_VALUE is place 0, which is dropped.
      {new long[][] {{1, 0, MAX, 0, MIN}}, new long[][] {}},
      {new long[][] {{1, 0, MAX, 0, MIN + 7}}, new long[][] {{first, 0, MAX, 0}}},
    };
    for (int c = 0; c < cases.length; ++c) {
      long[][] got = build((long[][]) cases[c][0]);
      long[][] want = (long[][]) cases[c][1];
      assertEquals("case " + c, want.length, got.length);
      for (int i = 0; i < want.length; ++i) {
        assertArrayEquals("case " + c + " item " + i, want[i], got[i]);
      }
    }
    // An ordinary timeline afterwards.
    long[][] ordinary = build(new long[][] {{1, TEN, TEN + 60 * MINUTE, 0, place}});
    assertArrayEquals(new long[] {first, TEN, TEN + 60 * MINUTE, 0}, ordinary[0]);
  }
}
