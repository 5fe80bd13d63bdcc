package com.zentrik.research.vesk.core.jni;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/** Runs EngineJniChild in a Java VM of its own, with this VM's options, for paths that end it. */
final class ChildVm {
  final String output;
  final int exitValue;

  private ChildVm(String output, int exitValue) {
    this.output = output;
    this.exitValue = exitValue;
  }

  /** `classPathPrefix` (may be null) goes ahead of this VM's class path. */
  static ChildVm run(String classPathPrefix, String... args) throws Exception {
    String classPath = System.getProperty("java.class.path");
    if (classPathPrefix != null) {
      classPath = classPathPrefix + File.pathSeparator + classPath;
    }
    List<String> command = new ArrayList<>();
    command.add(System.getProperty("java.home") + "/bin/java");
    command.add("-Xcheck:jni");
    command.add("-XX:-CreateCoredumpOnCrash");
    command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
    command.add("-cp");
    command.add(classPath);
    command.add(EngineJniChild.class.getName());
    command.addAll(Arrays.asList(args));
    Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (InputStream in = p.getInputStream()) {
      in.transferTo(out);
    }
    if (!p.waitFor(120, TimeUnit.SECONDS)) {
      p.destroyForcibly();
      throw new AssertionError("child did not end: " + out.toString(StandardCharsets.UTF_8));
    }
    return new ChildVm(out.toString(StandardCharsets.UTF_8), p.exitValue());
  }
}
