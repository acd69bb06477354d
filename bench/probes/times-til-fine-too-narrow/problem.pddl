(define (problem too-narrow) (:domain press) (:objects s1 - switch)
 (:init (at 1.12341 (lit)) (at 1.12349 (not (lit)))) (:goal (pressed s1)))
