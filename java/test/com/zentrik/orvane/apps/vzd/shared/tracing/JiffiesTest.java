package com.zentrik.orvane.apps.vzd.shared.tracing;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import org.junit.BeforeClass;
import org.junit.Test;

public class JiffiesTest {
  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
  }

  private static long clockTicksFromGetconf() throws Exception {
    Process p = new ProcessBuilder("getconf", "CLK_TCK").redirectErrorStream(true).start();
    String line;
    try (BufferedReader r =
        new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8))) {
      line = r.readLine();
    }
    assertEquals(0, p.waitFor());
    return Long.parseLong(line.trim());
  }

  @Test
  public void answersTheKernelsClockTickRate() throws Exception {
    assertTrue(Jiffies.nativeInitClass());
    assertEquals(clockTicksFromGetconf(), Jiffies.nativeJiffiesPerSecond());
  }
}
