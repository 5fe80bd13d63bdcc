package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.File;
import java.io.IOException;
import java.net.URI;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.stream.Stream;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.ToolProvider;
import org.junit.After;
import org.junit.Test;

/**
 * The exported HostControllerImpl.nativeInitClass of the engine library, with the real class and,
 * in child VMs, with a HostControllerImpl that lacks some of the host methods.
 */
public class HostControllerInitTest {
  private static final String[][] METHODS = {
    {"setTargetFPS", "void setTargetFPS(int a) {}"},
    {"getTargetFPS", "int getTargetFPS() { return 0; }"},
    {"handleElementCreated", "void handleElementCreated(byte[] a, byte[] b, byte[] c) {}"},
    {"handleElementsMutated", "void handleElementsMutated(byte[] a, byte[] b, byte[] c) {}"},
    {"handleElementsRemoved", "void handleElementsRemoved(byte[] a, byte[] b) {}"},
    {"requestImage", "void requestImage(String a) {}"},
    {"onImageExportComplete", "void onImageExportComplete(orvane.graphics.Bitmap a, long b) {}"},
    {"onSequencePointReached", "void onSequencePointReached(int a) {}"},
    {"handleUndoRedoStateChanged", "void handleUndoRedoStateChanged(boolean a, boolean b) {}"},
    {"onToolEvent", "void onToolEvent(byte[] a) {}"},
    {"onFlagChanged", "void onFlagChanged(int a, boolean b) {}"},
  };

  /** The class directories compiled by this test; deleteOnExit leaves non-empty ones. */
  private final List<Path> compiled = new ArrayList<>();

  @After
  public void removeCompiledClasses() throws IOException {
    for (Path dir : compiled) {
      try (Stream<Path> walk = Files.walk(dir)) {
        walk.sorted((p, q) -> q.compareTo(p)).forEach(p -> p.toFile().delete());
      }
    }
  }

  @Test
  public void theShippedLibraryFindsEveryHostMethod() {
    System.loadLibrary("quillora_native");
    assertTrue(HostControllerImpl.nativeInitClass());
  }

  @Test
  public void withoutOnFlagChangedTheLookupStopsAfterTenWithTheErrorPending() throws Exception {
    ChildVm child = ChildVm.run(compileWithout(Set.of("onFlagChanged")), "init-class");
    assertEquals(child.output, 0, child.exitValue);
    assertTrue(child.output, child.output.contains("THROWN java.lang.NoSuchMethodError: Lcom/zentrik/research/vesk/core/jni/HostControllerImpl;.onFlagChanged(IZ)V"));
  }

  @Test
  public void theFirstMissingMethodInLookupOrderIsTheOneReported() throws Exception {
    ChildVm child =
        ChildVm.run(compileWithout(Set.of("handleElementsRemoved", "onFlagChanged")), "init-class");
    assertTrue(
        child.output, child.output.contains("THROWN java.lang.NoSuchMethodError: Lcom/zentrik/research/vesk/core/jni/HostControllerImpl;.handleElementsRemoved([B[B)V"));
  }

  /** A directory holding a HostControllerImpl without the named methods. */
  private String compileWithout(Set<String> missing) throws IOException {
    StringBuilder source =
        new StringBuilder("package com.zentrik.research.vesk.core.jni;\n")
            .append("public class HostControllerImpl {\n")
            .append("  public static native boolean nativeInitClass();\n");
    for (String[] method : METHODS) {
      if (!missing.contains(method[0])) {
        source.append("  ").append(method[1]).append('\n');
      }
    }
    source.append("}\n");
    File dir = Files.createTempDirectory("host-controller").toFile();
    compiled.add(dir.toPath());
    JavaFileObject file =
        new SimpleJavaFileObject(
            URI.create("string:///HostControllerImpl.java"), JavaFileObject.Kind.SOURCE) {
          @Override
          public CharSequence getCharContent(boolean ignoreEncodingErrors) {
            return source;
          }
        };
    JavaCompiler compiler = ToolProvider.getSystemJavaCompiler();
    List<String> options =
        List.of("-d", dir.getPath(), "-cp", System.getProperty("java.class.path"));
    assertTrue(compiler.getTask(null, null, null, options, null, List.of(file)).call());
    return dir.getPath();
  }
}
