package com.zentrik.orvane.libraries.social.jni.crashreporter;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.Test;

/**
 * Each case runs CrashChild in a Java VM of its own, with the options of this one, so that the
 * crash ends only that process.
 */
public class NativeCrashHandlerTest {
  private static final int SIGSEGV = 11;
  private static final int SIGBUS = 7;
  private static final int SIGSTKFLT = 16;
  private static final int SEGV_MAPERR = 1;
  private static final int SEGV_ACCERR = 2;
  private static final long FAULT_ADDRESS = 0xdeadbeefL;
  private static final String VM_CRASH_BANNER = "A fatal error has been detected";
  private static final Pattern REPORT = Pattern.compile("REPORT -?\\d+ -?\\d+ -?\\d+ \\S+");

  /** What the child printed and how it ended. */
  private static final class Child {
    final String output;
    final int exitValue;

    Child(String output, int exitValue) {
      this.output = output;
      this.exitValue = exitValue;
    }

    /**
     * The report lines, in order. The VM's signal checks (-Xcheck:jni) write their warnings from
     * another thread into the same output, so a report may begin in the middle of one of their
     * lines; each report itself is written at once.
     */
    List<String> reports() {
      List<String> out = new ArrayList<>();
      Matcher m = REPORT.matcher(output);
      while (m.find()) {
        out.add(m.group());
      }
      return out;
    }
  }

  private static Child run(String mode, boolean ignoreStkflt) throws Exception {
    File dir = Files.createTempDirectory("crash-child").toFile();
    List<String> command = new ArrayList<>();
    if (ignoreStkflt) {
      // An ignored disposition is inherited across exec.
      command.add("/bin/sh");
      command.add("-c");
      command.add("trap '' " + SIGSTKFLT + "; exec \"$0\" \"$@\"");
    }
    command.add(System.getProperty("java.home") + "/bin/java");
    command.add("-Xcheck:jni");
    command.add("-XX:-CreateCoredumpOnCrash");
    command.add("-XX:ErrorFile=" + new File(dir, "hs_err.log").getPath());
    command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
    command.add("-cp");
    command.add(System.getProperty("java.class.path"));
    command.add(CrashChild.class.getName());
    command.add(mode);
    Process p = new ProcessBuilder(command).directory(dir).redirectErrorStream(true).start();
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (InputStream in = p.getInputStream()) {
      in.transferTo(out);
    }
    if (!p.waitFor(300, TimeUnit.SECONDS)) {
      p.destroyForcibly();
      throw new AssertionError("child did not end: " + out.toString(StandardCharsets.UTF_8));
    }
    Child child = new Child(out.toString(StandardCharsets.UTF_8), p.exitValue());
    // The directory only held the VM's error report, which the output already shows.
    File[] files = dir.listFiles();
    if (files != null) {
      for (File f : files) {
        f.delete();
      }
    }
    dir.delete();
    return child;
  }

  private static void assertFaultReportedThenPassedOn(Child c, String mainThreadName) {
    List<String> reports = c.reports();
    assertTrue(c.output, c.output.contains("SETUP 0"));
    assertTrue(c.output, reports.size() >= 1);
    String[] first = reports.get(0).split(" ");
    int signal = Integer.parseInt(first[1]);
    // The call to a non-code address faults with SIGSEGV (SIGBUS for a misaligned pc on ARM).
    assertTrue(c.output, signal == SIGSEGV || signal == SIGBUS);
    if (signal == SIGSEGV) {
      // Unmapped, or mapped without execute access (as under AddressSanitizer's shadow memory).
      int code = Integer.parseInt(first[2]);
      assertTrue(c.output, code == SEGV_MAPERR || code == SEGV_ACCERR);
    }
    assertEquals(c.output, FAULT_ADDRESS, Long.parseLong(first[3]));
    if (mainThreadName != null) {
      assertEquals(c.output, mainThreadName, first[4]);
    } else {
      assertNotEquals(c.output, "main", first[4]);
    }
    // The VM's own handler, installed before, ran after the report and ended the process.
    int report = c.output.indexOf(reports.get(0));
    int banner = c.output.indexOf(VM_CRASH_BANNER);
    assertTrue(c.output, banner > report);
    assertTrue(c.output, !c.output.contains("SURVIVED"));
    assertNotEquals(0, c.exitValue);
  }

  @Test
  public void crashOnTheCallingThreadIsReportedBeforeThePreviousHandlerRuns() throws Exception {
    assertFaultReportedThenPassedOn(run("same-thread", false), "main");
  }

  @Test
  public void crashOnANewThreadIsReportedFromTheThreadTheHandlerAttached() throws Exception {
    assertFaultReportedThenPassedOn(run("new-thread", false), null);
  }

  @Test
  public void secondSetupDoesNotPassTheSignalToItself() throws Exception {
    Child c = run("twice", false);
    // The VM's checker may print between the lines.
    assertEquals(c.output, 2, c.output.split("SETUP 0\n", -1).length - 1);
    assertFaultReportedThenPassedOn(c, "main");
    long faultReports = c.reports().stream().filter(r -> r.contains(" " + FAULT_ADDRESS + " ")).count();
    assertEquals(c.output, 1, faultReports);
  }

  @Test
  public void crashOnAnExhaustedStackStillReachesThePreviousHandler() throws Exception {
    // Without an alternate stack the kernel cannot deliver the fault at all and the process
    // dies by SIGSEGV unreported; on it the handler runs and passes the fault on to the VM's
    // handler, which reports the overflow itself. (The VM refuses Java calls from a stack it
    // does not know, so the overflow is not reported to reportCrash.)
    Child c = run("stack-overflow", false);
    assertTrue(c.output, c.output.contains("SETUP 0"));
    assertTrue(c.output, c.output.contains(VM_CRASH_BANNER));
    assertTrue(c.output, !c.output.contains("SURVIVED"));
    assertNotEquals(c.output, 128 + SIGSEGV, c.exitValue);
  }

  @Test
  public void previousDefaultActionEndsTheProcessWithTheSignal() throws Exception {
    Child c = run("signal", false);
    List<String> reports = c.reports();
    assertEquals(c.output, 1, reports.size());
    assertTrue(c.output, reports.get(0).startsWith("REPORT " + SIGSTKFLT + " "));
    assertTrue(c.output, !c.output.contains("SURVIVED"));
    assertEquals(c.output, 128 + SIGSTKFLT, c.exitValue);
  }

  @Test
  public void previousIgnoreActionLetsTheProcessGoOn() throws Exception {
    Child c = run("signal", true);
    List<String> reports = c.reports();
    assertEquals(c.output, 1, reports.size());
    assertTrue(c.output, reports.get(0).startsWith("REPORT " + SIGSTKFLT + " "));
    assertTrue(c.output, c.output.contains("SURVIVED"));
    assertEquals(c.output, 0, c.exitValue);
  }
}
