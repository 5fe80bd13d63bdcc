package com.zentrik.orvane.apps.vzd.ugc.vision;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import orvane.graphics.Bitmap;
import org.junit.After;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * Initialisation with sizes the model cannot be set up for: each fails, the process carries on,
 * and a later ordinary initialisation classifies as it always did.
 */
public class NelvoClassifierJniTest {
  private static final float[] VALUES = {0.5f};
  /** The result text of VALUES without a label file: score 0, raw 0.5, no label. */
  private static final String ANSWER = "0 0 0.5 \n";

  private static String fixedModel;
  private static String anySizeModel;

  @BeforeClass
  public static void load() throws IOException {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(NelvoClassifier.nativeInitClass());
    Path dir = Files.createTempDirectory("nelvo");
    dir.toFile().deleteOnExit();
    fixedModel = dir.resolve("fixed.pb").toString();
    anySizeModel = dir.resolve("any_size.pb").toString();
    assertTrue(NelvoTestModels.writeFixedOutputModel(fixedModel, VALUES, 4));
    assertTrue(NelvoTestModels.writeAnySizeOutputModel(anySizeModel, VALUES));
    dir.resolve("fixed.pb").toFile().deleteOnExit();
    dir.resolve("any_size.pb").toFile().deleteOnExit();
  }

  @After
  public void finish() {
    NelvoClassifier.nativeFinalizeNelvo();
  }

  private static boolean init(String model, int size) {
    return NelvoClassifier.nativeInitializeNelvo(model, "", size, 0, 1, 5);
  }

  private static String classify(int width, int height) {
    return NelvoClassifier.nativeClassifyImageBmp(Bitmap.createRgba8888(width, height));
  }

  @Test
  public void sizesBeyondTheModelFailAndTheNextInitialisationAnswers() {
    int[] sizes = {Integer.MAX_VALUE, -1, 0, Integer.MIN_VALUE, 16384};
    for (int size : sizes) {
      assertFalse("size " + size, init(anySizeModel, size));
      assertEquals("size " + size, "", classify(4, 4));
    }
    assertTrue(init(fixedModel, 4));
    assertEquals(ANSWER, classify(4, 4));
    assertEquals(ANSWER, classify(7, 3));
  }

  @Test
  public void aModelOfOneInputSizeTakesThatSizeOnly() {
    int[] sizes = {1, 3, 5, 299, 16384, Integer.MAX_VALUE, 0, -1};
    for (int size : sizes) {
      assertFalse("size " + size, init(fixedModel, size));
      assertEquals("size " + size, "", classify(4, 4));
    }
    assertTrue(init(fixedModel, 4));
    assertEquals(ANSWER, classify(4, 4));
  }

  @Test
  public void aModelOfAnySizeTakesSizesWithinTheBudget() {
    for (int size : new int[] {1, 224, 1024}) {
      assertTrue("size " + size, init(anySizeModel, size));
      assertEquals("size " + size, ANSWER, classify(5, 5));
      NelvoClassifier.nativeFinalizeNelvo();
    }
  }
}
