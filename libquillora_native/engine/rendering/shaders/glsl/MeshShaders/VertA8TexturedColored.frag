precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoord;
varying lowp vec4 v_color;

void main() {
  lowp float a = texture2D(sampler, v_texCoord).a * v_color.a;
  gl_FragColor = vec4(v_color.rgb * a, a);
}
