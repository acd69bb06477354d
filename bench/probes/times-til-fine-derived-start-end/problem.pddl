(define (problem x) (:domain d) (:init (at 2.00003 (sun)) (at 7 (not (sun)))) (:goal (photo)))
